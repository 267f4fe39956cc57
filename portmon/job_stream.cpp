/*
 * Splits the job's byte stream into escape commands and their parameters and turns them into
 * printer actions. ParseJobStream is a state machine kept in the port, so a command or parameter
 * may be cut anywhere between two writes. ActOnCommand reads the letter after an escape and either
 * acts at once or has Collect ask for a number of bytes; once they are in, ActOnParameter handles
 * them and may ask for more, as a header length leads to the header and a window record to its
 * image data. The caller holds the monitor lock throughout.
 */
#include "portmon/job_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/error.h"
#include "portmon/bounds.h"
#include "portmon/header_fields.h"
#include "portmon/job_commands.h"
#include "portmon/port_list.h"
#include "portmon/printer_messages.h"
#include "portmon/printer_wait.h"
#include "portmon/scsi_commands.h"
#include "wire/bytes.h"

namespace luma::portmon {
namespace {

using wire::kEscape;

// Needs at least two collected bytes, low byte first: 0x2C 0x01 gives 300.
std::int16_t Collected16(const ScsiPort& port) {
    return static_cast<std::int16_t>(wire::ReadLe16(port.collectBuffer.data()));
}

// Asks for a number of bytes and names the state that handles them. ParseJobStream fills the
// buffer before it looks at the state again, so next is acted on only when the count has run down
// to zero; a request for zero bytes is complete at once.
bool Collect(ScsiPort& port, std::uint32_t bytes, ParserState next) {
    try {
        // Grown only: a job's bands reuse the buffer without clearing it again.
        if (port.collectBuffer.size() < bytes) port.collectBuffer.resize(bytes);
    } catch (const std::bad_alloc&) {
        port.parserState = ParserState::SeekEscape;
        return false;
    }
    port.collectTotal = port.collectRemaining = bytes;
    port.parserState = next;
    return true;
}

// Only the counts are cleared. The memory stays for the next parameter until DiscardCollection
// gives it back.
void FreeCollection(ScsiPort& port) { port.collectTotal = port.collectRemaining = 0; }

// The header's checks and the page setup; false ends the job.
bool AcceptHeader(ScsiPort& port) {
    ScsiTransport& transport = port.transport;
    const ScsiPortRecord* record = port.portName ? FindPortRecord(*port.portName) : nullptr;
    if (!record) return false;
    if (std::memcmp(transport.header.data() + header::kModelName, record->productId.data(),
                    kProductIdBytes) != 0) {
        ReportMessage(transport, message::kPrinterMismatch);
        return false;
    }
    // Two 16-bit factors cannot overflow 32 bits: even 32767 by 32767 is 1073676289. A page of
    // 1892 by 2788 needs 5274896.
    const std::int32_t needed =
        static_cast<std::int32_t>(HeaderField(transport.header, header::kPageWidth)) *
        HeaderField(transport.header, header::kPageHeight);
    if (needed > ReadFreeMemory(transport)) {
        ReportMessage(transport, message::kNotEnoughMemory);
        return false;
    }
    return SetupPage(transport);
}

// A window no page of this printer can have is refused before anything is
// allocated for it.
bool WindowFits(const WindowRecord& window, std::uint32_t* bytes) {
    const std::int32_t width = window.x1 - window.x0;
    const std::int32_t lines = window.y1 - window.y0;
    // The second corner is exclusive, so x0 = 100 and x1 = 300 make 200 dots. Negative extents
    // must be refused here, since the size is later cast to unsigned.
    if (width < 0 || lines < 0 || width > kMaxWindowSide || lines > kMaxWindowSide) return false;
    const std::int64_t size = static_cast<std::int64_t>(width) * lines;
    // The side limit alone would let 2788 by 2788 through, 7772944 bytes; the area limit stops at
    // 5274896, a full page of 1892 by 2788.
    if (size > kMaxWindowBytes) return false;
    *bytes = static_cast<std::uint32_t>(size);
    return true;
}

DWORD ActOnCommand(ScsiPort& port, std::uint8_t letter) {
    switch (letter) {
        case wire::scsi::kCopyCountLetter:
            port.progressTick = GetTickCount();
            return Collect(port, 2, ParserState::CopyCount) ? 0 : ERROR_OUTOFMEMORY;
        case wire::scsi::kPageSetupLetter:
            return Collect(port, 2, ParserState::HeaderLength) ? 0 : ERROR_OUTOFMEMORY;
        case wire::scsi::kPrintLetter: {
            const DWORD error = SendPrint(port.transport, port.enableTimeOut, port.timeOutSeconds);
            // Set before the error is looked at, so the parser is back at polling whether or not
            // the print succeeded.
            port.parserState = ParserState::Poll;
            if (error) return error;
            // Runs inside WritePort's lock, so other calls that need the monitor lock wait through
            // this pause as well.
            Sleep(kAfterPrintPauseMs);
            port.progressTick = GetTickCount();
            return 0;
        }
        case wire::scsi::kEndOfBandsLetter:
            port.parserState = ParserState::Poll;
            port.progressTick = GetTickCount();
            return 0;
        case wire::scsi::kBandWindowLetter:
            return Collect(port, kWindowRecordBytes, ParserState::WindowRecord) ? 0
                                                                                : ERROR_OUTOFMEMORY;
        // An unknown letter is dropped and the search for the next escape resumes; it is not an
        // error.
        default:
            port.parserState = ParserState::SeekEscape;
            return 0;
    }
}

// Acts on a parameter whose collection has completed.
DWORD ActOnParameter(ScsiPort& port) {
    switch (port.parserState) {
        case ParserState::HeaderLength: {
            const std::int16_t length = Collected16(port);
            // The length is signed, so 0xFFFF arrives as -1 and is refused; 512 is the largest
            // value accepted.
            if (length < 0 || length > kMaxHeaderLength) {
                FreeCollection(port);
                port.parserState = ParserState::SeekEscape;
                return ERROR_CAN_NOT_COMPLETE;
            }
            return Collect(port, static_cast<std::uint32_t>(length), ParserState::Header)
                       ? 0
                       : ERROR_OUTOFMEMORY;
        }
        case ParserState::Header: {
            // A header may be up to 512 bytes long, but the record holds only kHeaderBytes; the
            // cap keeps the copy inside it and drops the excess.
            const std::size_t taken = std::min<std::size_t>(port.collectTotal, kHeaderBytes);
            std::memcpy(port.transport.header.data(), port.collectBuffer.data(), taken);
            FreeCollection(port);
            port.parserState = ParserState::SeekEscape;
            return AcceptHeader(port) ? 0 : ERROR_CAN_NOT_COMPLETE;
        }
        case ParserState::WindowRecord: {
            const std::uint8_t* b = port.collectBuffer.data();
            auto field = [b](std::size_t at) {
                return static_cast<std::int16_t>(wire::ReadLe16(b + at));
            };
            namespace window = wire::scsi::band_window;
            // All fields are copied out before Collect is called below, because growing the buffer
            // can move it and leave b dangling.
            port.window = WindowRecord{field(window::kPlane), field(window::kX0),
                                       field(window::kY0), field(window::kX1), field(window::kY1)};
            std::uint32_t bytes = 0;
            if (!WindowFits(port.window, &bytes)) {
                FreeCollection(port);
                port.parserState = ParserState::SeekEscape;
                return ERROR_CAN_NOT_COMPLETE;
            }
            return Collect(port, bytes, ParserState::WindowData) ? 0 : ERROR_OUTOFMEMORY;
        }
        case ParserState::WindowData:
            SendImageBand(port.transport, port.collectBuffer.data(), port.window);
            FreeCollection(port);
            port.parserState = ParserState::SeekEscape;
            return 0;
        case ParserState::CopyCount:
            // SendCopyCount is given only the transport, so the new count has to be in its header
            // first.
            SetHeaderField(port.transport.header, header::kCopies, Collected16(port));
            SendCopyCount(port.transport);
            FreeCollection(port);
            port.parserState = ParserState::SeekEscape;
            return 0;
        default:
            return 0;
    }
}

}  // namespace

DWORD ParseJobStream(ScsiPort& port, const std::uint8_t* data, DWORD length, DWORD* consumed) {
    DWORD error = 0;
    DWORD remaining = length;
    while (error == 0 && remaining > 0) {
        // Comes before the state switch so that parameter bytes are never searched for escapes:
        // image data may contain the escape value.
        if (port.collectRemaining > 0) {
            const std::uint32_t n = std::min<std::uint32_t>(port.collectRemaining, remaining);
            // Continues where the last write stopped: if a two-byte copy count arrives one byte
            // per call, the second byte lands at offset 1.
            std::memcpy(port.collectBuffer.data() + port.CollectedBytes(), data, n);
            data += n;
            remaining -= n;
            port.collectRemaining -= n;
            continue;
        }
        switch (port.parserState) {
            case ParserState::Poll:
                // Takes no input, so the pending bytes wait until the poll changes the state or
                // returns an error that ends the loop.
                error = PollPrinter(port);
                break;
            case ParserState::SeekEscape:
                if (*data == kEscape) port.parserState = ParserState::Command;
                ++data;
                --remaining;
                break;
            case ParserState::Command: {
                const std::uint8_t letter = *data;
                ++data;
                --remaining;
                error = ActOnCommand(port, letter);
                break;
            }
            default:
                // Also takes no input, but runs only while some is left: a parameter completed by
                // the last byte of a call is handled at the start of the next call that brings
                // data.
                error = ActOnParameter(port);
                break;
        }
    }
    if (consumed) *consumed = length - remaining;
    // The silent wait ends the loop like an error but is returned as success with a short count:
    // 100 bytes given and 60 left report 40 consumed.
    return error == kWaitSilentlyError ? 0 : error;
}

void DiscardCollection(ScsiPort& port) {
    FreeCollection(port);
    // Clearing alone keeps the capacity; the shrink asks for the memory back, which a full image
    // band can make large.
    port.collectBuffer.clear();
    port.collectBuffer.shrink_to_fit();
}

}  // namespace luma::portmon
