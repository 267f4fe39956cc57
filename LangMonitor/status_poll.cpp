/*
 * Questions the printer until two recognised replies agree, so that a single reply changes neither
 * the readiness flags nor messageId. Each turn reads from the lower monitor, tests the reply with
 * DecodeStatus and sends the next request; the matching reply is decoded once more and applied.
 * The first read comes before the first request, so it takes what the printer has already sent.
 */
#include "LangMonitor/status_poll.h"

#include <algorithm>

#include "LangMonitor/block_writer.h"
#include "LangMonitor/job_list.h"
#include "LangMonitor/port_status.h"
#include "LangMonitor/status_table.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kReplyAfterRequest = 200;
inline constexpr DWORD kBeforeRequest = 200;
inline constexpr DWORD kBetweenTurns = 100;
inline constexpr DWORD kLongestReply = 20;

// Sets statusDone however the poll ends.
class PollEnd {
  public:
    explicit PollEnd(LangPort* port) : port_(port) {}
    ~PollEnd() {
        if (HANDLE done = port_->statusDone.load()) SetEvent(done);
    }
    PollEnd(const PollEnd&) = delete;
    PollEnd& operator=(const PollEnd&) = delete;

  private:
    LangPort* port_;
};

}  // namespace

// Counts stop at their limit, time only beyond it: 199 turns, 99 replies and 90000 ms go on, 90001
// ms stops.
bool PollLimitReached(DWORD turns, DWORD recognised, DWORD elapsed) {
    return turns >= kPollMaxTurns || recognised >= kPollMaxRecognised ||
           elapsed > kPollMaxMilliseconds;
}

bool PollStatus(LangPort* port) {
    if (HANDLE done = port->statusDone.load()) ResetEvent(done);
    // Created after the reset, so each return below signals whoever waits on statusDone.
    PollEnd end(port);
    const DWORD start = GetTickCount();
    StatusReply previous{};
    DWORD recognised = 0;
    DWORD turns = 0;
    if (JobRef job = NewestJob(port)) job->flags.Clear(kJobStatusKnown);

    for (;;) {
        StatusReply reply{};
        DWORD read = 0;
        BOOL ok = port->lower.pfnReadPort(port->lowerPort, reply.data(),
                                          static_cast<DWORD>(reply.size()), &read);
        if (!ok || read == 0 || read > kLongestReply) return false;
        // Counts from 9 to 20 pass the check above, so the length is cut to the 8 bytes the buffer
        // holds.
        std::size_t length = std::min<std::size_t>(read, reply.size());

        if (DecodeStatus(port, reply.data(), length, false) == kRecognised) {
            // An unrecognised reply in between does not reset previous: off USB, the sequence A,
            // unknown, A is accepted at the third read.
            if (recognised > 0 && reply == previous) {
                DecodeStatus(port, reply.data(), length, true);
                JobRef job = NewestJob(port);
                bool readyOrBusy = job && job->flags.Has(kJobPrinterReady | kJobPrinterBusy);
                if (!readyOrBusy && !port->isUsb) {
                    const BYTE zero = 0;
                    WriteBlock(port, &zero, 1);
                }
                return true;
            }
            previous = reply;
            ++recognised;
        } else if (port->isUsb) {
            // StatusKnown stays cleared on this path, so WaitForPrinter treats the poll as
            // unanswered.
            port->portStatus.store(PORT_STATUS_WARMING_UP);
            ReportPortStatus(port, PORT_STATUS_WARMING_UP, PORT_STATUS_TYPE_ERROR);
            return false;
        }

        Sleep(kBeforeRequest);
        if (!SendStatusRequest(port)) return false;
        Sleep(kReplyAfterRequest);
        ++turns;
        // The pauses add up to 500 ms a turn, so 100 recognised replies take about 50 seconds, and
        // the time limit comes before 200 turns.
        if (PollLimitReached(turns, recognised, static_cast<DWORD>(GetTickCount() - start)))
            return false;
        Sleep(kBetweenTurns);
    }
}

}  // namespace luma::langmon
