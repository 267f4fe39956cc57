/*
 * Paces the checks of the printer and turns what they find into a parser step or a stream error.
 * PollPrinter sleeps for the rest of the interval, works out whether the time-out has passed and
 * calls WaitReady. WaitReady loops over CheckReady, judges by transport.error and reports problems
 * until there is a result to return.
 */
#include "portmon/printer_wait.h"

#include "platform/clock.h"
#include "platform/error.h"
#include "portmon/bounds.h"
#include "portmon/printer_messages.h"
#include "portmon/scsi_commands.h"

namespace luma::portmon {

bool TimeOutExpired(DWORD now, DWORD progressTick, DWORD timeOutSeconds) {
    // From 0xFFFFFF00 to 0x00000100 the unsigned difference is 512 ms. With 180 seconds, 180000 ms
    // is not yet expired and 180001 is.
    const DWORD elapsed = now - progressTick;
    return static_cast<std::uint64_t>(elapsed) > static_cast<std::uint64_t>(timeOutSeconds) * 1000u;
}

DWORD WaitReady(ScsiTransport& transport, bool timedOut) {
    DWORD answer = kAnswerNone;
    int silentChecks = 0;
    for (;;) {
        CheckReady(transport);
        ScsiErrorClass c = transport.error;
        // After a Retry this is kAnswerRetry, equal to kWaitRetry, so PollPrinter restarts the
        // time-out and leaves parserState alone. A wait without a message gives kWaitReady.
        if (c == ScsiErrorClass::Ok) return answer;
        // A CHECK CONDITION without a sense code is checked again at once, but
        // not for ever: a printer that keeps giving it has failed.
        if (c == ScsiErrorClass::CheckCondition && transport.SenseCode() == 0) {
            if (++silentChecks < kCommandAttempts) continue;
            c = ScsiErrorClass::Failed;
            transport.platformError = ERROR_SUCCESS;
        }
        silentChecks = 0;
        if (c == ScsiErrorClass::CheckCondition) {
            answer = ReportError(transport, c);
            if (answer == kAnswerWaitSilently) return kWaitSilently;
        } else {
            // Before the time-out a busy printer is no error: kWaitBusy makes PollPrinter return 0
            // with the parser state unchanged.
            if (!timedOut && c == ScsiErrorClass::NotReady) return kWaitBusy;
            answer = ReportError(transport, c);
            if (c == ScsiErrorClass::NotReady) return answer;
        }
        if (answer == kAnswerCancel) return kWaitCancel;
    }
}

DWORD PollPrinter(ScsiPort& port) {
    const DWORD sinceLastPoll = GetTickCount() - port.lastPollTick;
    if (sinceLastPoll < kPollIntervalMs) Sleep(kPollIntervalMs - sinceLastPoll);
    port.lastPollTick = GetTickCount();
    const bool timedOut = port.enableTimeOut != 0 &&
                          TimeOutExpired(GetTickCount(), port.progressTick, port.timeOutSeconds);
    switch (WaitReady(port.transport, timedOut)) {
        case kWaitReady:
            port.parserState = ParserState::SeekEscape;
            return 0;
        case kWaitRetry:
            port.progressTick = GetTickCount();
            return 0;
        case kWaitCancel:
            return ERROR_PRINT_CANCELLED;
        case kWaitSilently:
            return kWaitSilentlyError;
        default:
            return 0;
    }
}

}  // namespace luma::portmon
