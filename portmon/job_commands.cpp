/*
 * Carries out page setup, copy count, image bands and the print command as SCSI commands on one
 * ScsiTransport. The transport is the shared state: a step points its data at a buffer, issues the
 * command and judges the outcome by the return value, the error class left in the transport, or
 * both. Setup commands are repeated at once up to a fixed number of attempts, while the print
 * command is paced by the clock and can ask the user. Image data is cut to fit the transport's
 * maxTransfer.
 */
#include "portmon/job_commands.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/error.h"
#include "portmon/bounds.h"
#include "portmon/header_fields.h"
#include "portmon/mode_pages.h"
#include "portmon/printer_messages.h"
#include "portmon/printer_wait.h"
#include "portmon/scsi_commands.h"
#include "ui/framework/module_handle.h"
#include "ui/framework/resource_loader.h"

namespace luma::portmon {
namespace {

// Repeats without a pause and looks only at what send returns, not at the error class. When the
// attempts run out the class becomes Failed whatever it was before, and no message is shown; that
// is left to the caller.
template <class Send>
bool UntilAccepted(ScsiTransport& transport, Send send) {
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt)
        if (send()) return true;
    transport.error = ScsiErrorClass::Failed;
    return false;
}

// The transport is given a pointer into page, not a copy, so page has to stay alive through the
// send.
bool SelectPage(ScsiTransport& transport, ModePage& page) {
    transport.data = page.data();
    transport.dataLength = static_cast<std::uint32_t>(page.size());
    return ModeSelect(transport);
}

// Sent again while the pass-through fails for a passing reason; a failure of
// class Failed, or one that does not pass, is shown and ends the setup.
bool SendSetupPage(ScsiTransport& transport, ModePage page) {
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        if (SelectPage(transport, page)) return true;
        if (transport.error == ScsiErrorClass::Failed) break;
    }
    // The attempts may have run out under another class, so the class is set here for both ways
    // out of the loop.
    transport.error = ScsiErrorClass::Failed;
    ReportError(transport, ScsiErrorClass::Failed);
    return false;
}

bool SendLookupTables(ScsiTransport& transport, int set) {
    luma::framework::ResourceLoader tables(luma::framework::ResourceModule(),
                                           kLookupTableResourceType);
    // The size is checked before the first table goes out, so a short resource sends nothing at
    // all.
    if (!tables.Load(set) || tables.Size() < wire::kLookupTablesBytes) {
        transport.error = ScsiErrorClass::Failed;
        return false;
    }
    for (std::uint8_t index = 0; index < 3; ++index) {
        // The pass-through reads the table only; the module's data stays untouched.
        auto* table = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(tables.Data())) +
                      index * kLookupTableBytes;
        if (!UntilAccepted(transport, [&] {
                transport.data = table;
                transport.dataLength = kLookupTableBytes;
                return WriteLookupTable(transport, index);
            }))
            return false;
    }
    return true;
}

// x1 and y1 lie just past the block. The outcome is taken from the error class alone, and only
// Failed stops the band.
bool WriteBlock(ScsiTransport& transport, const std::uint8_t* data, std::int16_t x0,
                std::int16_t y0, std::int16_t x1, std::int16_t y1) {
    transport.data = const_cast<std::uint8_t*>(data);
    WriteImage(transport, x0, y0, x1, y1);
    return transport.error != ScsiErrorClass::Failed;
}

// A line wider than one transfer goes out as pieces of it.
bool SendLinePieces(ScsiTransport& transport, const std::uint8_t* data,
                    const WindowRecord& window) {
    // One dot is one byte here, so the transfer limit serves directly as a width in dots. It must
    // be positive, which SendImageBand has checked, or x would not advance. With a limit of 1000,
    // a line of 1892 dots goes out as 0 to 1000 and 1000 to 1892.
    const std::int32_t piece = transport.maxTransfer;
    for (std::int32_t y = window.y0; y < window.y1; ++y) {
        for (std::int32_t x = window.x0; x < window.x1; x += piece) {
            const std::int32_t end = std::min<std::int32_t>(x + piece, window.x1);
            if (!WriteBlock(transport, data, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), static_cast<std::int16_t>(end),
                            static_cast<std::int16_t>(y + 1)))
                return false;
            data += end - x;
        }
    }
    return true;
}

}  // namespace

bool SetupPage(ScsiTransport& transport) {
    const HeaderBytes& header = transport.header;
    if (!SendSetupPage(transport, SetupPage20(header))) return false;
    if (!SendSetupPage(transport, SetupPage21(header))) return false;
    if (!SendSetupPage(transport, SetupPage22(header))) return false;
    // For the steps that fail silently. SendSetupPage shows its own message, so the three calls
    // above return without this.
    auto failed = [&] {
        ReportError(transport, ScsiErrorClass::Failed);
        return false;
    };
    if (!UntilAccepted(transport, [&] { return EndSetup(transport); })) return failed();
    // Only the value 3 brings a sharpness block. The block is declared outside the lambda so that
    // its bytes stay in place over all attempts.
    if (HeaderField(header, header::kSharpness) == 3) {
        auto block = SharpnessBlock(header);
        if (!UntilAccepted(transport, [&] {
                transport.data = block.data();
                transport.dataLength = static_cast<std::uint32_t>(block.size());
                return WriteSharpnessBlock(transport, kSharpnessCode);
            }))
            return failed();
    }
    const int set = HeaderField(header, header::kPrintMethod) == 1 ? kLookupTableSetMonochrome
                                                                   : kLookupTableSetIdentity;
    if (!SendLookupTables(transport, set)) return failed();
    LoadMaxTransferOverride(transport);
    return true;
}

// A failure is returned but not shown here, unlike one in SetupPage.
bool SendCopyCount(ScsiTransport& transport) {
    ModePage page = CopiesPage21(HeaderField(transport.header, header::kCopies));
    return UntilAccepted(transport, [&] { return SelectPage(transport, page); });
}

bool SendImageBand(ScsiTransport& transport, const std::uint8_t* data, const WindowRecord& window) {
    ModePage plane = PlanePage20(window.plane);
    if (!UntilAccepted(transport, [&] { return SelectPage(transport, plane); })) return false;
    // A limit of 0 would give 0 lines below and then pieces of no width, a loop without end.
    if (transport.maxTransfer <= 0) {
        transport.error = ScsiErrorClass::NoDevice;
        return false;
    }
    const std::int32_t width = window.x1 - window.x0;
    std::int32_t lines = static_cast<std::uint16_t>(window.y1 - window.y0);
    // The division is reached only when the product exceeds a positive limit, so width cannot be
    // 0. With a width of 1892 and a limit of 65536 a block takes 34 lines, and a window of 100
    // lines goes out as 34, 34 and 32.
    if (static_cast<std::int64_t>(lines) * width > transport.maxTransfer)
        lines = transport.maxTransfer / width;
    // Also reached by a window without rows, for which the loops there send nothing.
    if (lines == 0) return SendLinePieces(transport, data, window);
    for (std::int32_t y = window.y0; y < window.y1; y += lines) {
        const std::int32_t end = std::min<std::int32_t>(y + lines, window.y1);
        if (!WriteBlock(transport, data, window.x0, static_cast<std::int16_t>(y), window.x1,
                        static_cast<std::int16_t>(end)))
            return false;
        data += static_cast<std::size_t>(width) * lines;
    }
    return true;
}

DWORD SendPrint(ScsiTransport& transport, DWORD enableTimeOut, DWORD timeOutSeconds) {
    DWORD periodStart = GetTickCount();
    for (;;) {
        // Success alone is not enough: a command that went through can still leave the class
        // NotReady, and then the printer has not taken the print.
        if (StartPrint(transport) && transport.error != ScsiErrorClass::NotReady) return 0;
        // With the time-out off only a busy printer is waited for without end;
        // a failing pass-through is given the default period.
        const bool busy = transport.error == ScsiErrorClass::NotReady;
        // With the time-out off, NotReady gives bounded false and the loop just pauses and tries
        // again; any other class is bounded by the default period.
        const bool bounded = enableTimeOut != 0 || !busy;
        const DWORD seconds = enableTimeOut != 0 ? timeOutSeconds : kDefaultTimeOutSeconds;
        if (bounded && TimeOutExpired(GetTickCount(), periodStart, seconds)) {
            // A busy printer gets its not-ready message with Retry; a failed
            // pass-through the message of its failure.
            const ScsiErrorClass last =
                transport.error == ScsiErrorClass::Ok ? ScsiErrorClass::Failed : transport.error;
            if (ReportError(transport, last) != kAnswerRetry) return ERROR_PRINT_CANCELLED;
            // Retry buys a whole new period, and its first attempt follows at once, without the
            // pause.
            periodStart = GetTickCount();
            continue;
        }
        Sleep(kPrintBusyPauseMs);
    }
}

}  // namespace luma::portmon
