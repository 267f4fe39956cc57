/*
 * Splits the job stream into escape commands, data that belongs to them and plain bytes, and hands
 * print commands to RunPrintCommand. The place within a command and the counts of bytes to pass or
 * swallow live in the job, so each may span several WritePort calls. Plain and passed bytes go
 * down from the caller's buffer, while a command is first collected in the job. After a print or a
 * swallow the parser returns early, and the remaining bytes have to be offered again.
 */
#include "LangMonitor/stream_parser.h"

#include <algorithm>
#include <cstring>

#include "LangMonitor/block_writer.h"
#include "LangMonitor/pass_through.h"
#include "LangMonitor/print_command.h"
#include "LangMonitor/status_table.h"
#include "wire/block_records.h"

namespace luma::langmon {
namespace {

using wire::kEscape;
inline constexpr BYTE kPrintLetter = wire::block::kPrintLetter;
inline constexpr DWORD kBytesAfterPrint =
    wire::block::kTrailingZeroBlocks * wire::block::kBlockBytes;
inline constexpr DWORD kLastCommandByte = kCommandSize - 1;

}  // namespace

bool ParseStream(LangPort* port, LangJob* job, const BYTE* data, DWORD length, DWORD& written) {
    DWORD consumed = 0;   // position of the byte being looked at
    DWORD flushedTo = 0;  // bytes before it are handed down or accounted for
    written = 0;
    // Hands down the bytes from flushedTo to upTo. On failure, written covers only what was
    // already dealt with, so those bytes are not sent twice.
    auto flush = [&](DWORD upTo) {
        if (upTo > flushedTo && !WriteBlock(port, data + flushedTo, upTo - flushedTo)) {
            written = flushedTo;
            return false;
        }
        flushedTo = upTo;
        return true;
    };

    while (consumed < length) {
        if (job->commandIndex != 0) {
            job->command[job->commandIndex] = data[consumed];
            if (job->commandLast == 0) job->commandLast = kLastCommandByte;
            if (job->commandIndex < job->commandLast) {
                ++job->commandIndex;
                ++consumed;
                continue;
            }
            job->commandIndex = 0;
            // Tested once the whole command is in. Its bytes have not gone down, because
            // RunPrintCommand sends its own.
            if (job->command[1] == kPrintLetter) {
                if (!RunPrintCommand(port, job)) {
                    written = flushedTo;
                    return false;
                }
                if (port->flags.Has(kPortStatusCapable)) {
                    if (port->messageId.load() == kMessageHighTemperature) {
                        // Not consumed: the spooler offers the command again.
                        job->commandIndex =
                            consumed < job->commandLast ? job->commandLast - consumed : 0;
                        written = flushedTo;
                        return true;
                    }
                    // With status, the bytes after the print command are dropped by later calls;
                    // without it they are parsed like the rest.
                    job->swallowRemaining = kBytesAfterPrint;
                }
                written = consumed + 1;
                return true;
            }
            job->passRemaining = PassThroughLength(job->command);
            if (!WriteBlock(port, job->command, kCommandSize)) {
                written = flushedTo;
                return false;
            }
            // The command went out from the job's copy, so flushedTo moves past it to keep the
            // next flush from sending it again.
            flushedTo = ++consumed;
            continue;
        }
        if (job->swallowRemaining != 0) {
            if (!flush(consumed)) return false;
            // With 100 bytes to drop and 60 offered, 60 are taken and 40 stay for the next call.
            DWORD dropped = std::min(job->swallowRemaining, length - consumed);
            job->swallowRemaining -= dropped;
            // Makes the next WritePort ask the printer again before it sends more.
            if (job->swallowRemaining == 0) job->flags.Clear(kJobReadyConfirmed);
            written = consumed + dropped;
            return true;
        }
        if (job->passRemaining != 0) {
            auto passed =
                static_cast<DWORD>(std::min<std::uint64_t>(job->passRemaining, length - consumed));
            // Passed bytes are not searched for escapes, since that value may occur in them. With
            // 5000 to pass and 4096 in the buffer, 904 remain.
            job->passRemaining -= passed;
            consumed += passed;
            continue;
        }
        // Plain bytes wait to be handed down together up to the next escape.
        const void* escape = std::memchr(data + consumed, kEscape, length - consumed);
        if (!escape) {
            consumed = length;
            break;
        }
        consumed = static_cast<DWORD>(static_cast<const BYTE*>(escape) - data);
        if (!flush(consumed)) return false;
        std::memset(job->command, 0, kCommandSize);
        job->command[0] = kEscape;
        job->commandLast = 0;
        job->commandIndex = 1;
        ++consumed;
    }

    // In the middle of a command nothing is left to flush: the bytes before the escape went down
    // when it was found, and the rest sits in the job.
    if (job->commandIndex == 0 && !flush(length)) return false;
    written = length;
    return true;
}

}  // namespace luma::langmon
