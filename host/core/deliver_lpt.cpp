/*
 * Prints the spooler's port status reports as they arrive. The constructor registers a lambda with
 * the process-wide spooler; a report passes the port filter, then the repeat filter, and is put
 * into words and written to the stream. The destructor takes the lambda away, so the stream must
 * stay open until then.
 */
#include "host/core/deliver_lpt.h"

#include <memory>
#include <mutex>

#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {

// Compares the whole value, not single bits; a status without a case still gets a text, so 99
// gives "state 99".
std::string PortStatusWords(DWORD status) {
    switch (status) {
        case 0:
            return "ready";
        case PORT_STATUS_OFFLINE:
            return "offline (not connected or not responding)";
        case PORT_STATUS_PAPER_JAM:
            return "paper jam";
        case PORT_STATUS_PAPER_OUT:
            return "paper out";
        case PORT_STATUS_OUTPUT_BIN_FULL:
            return "output bin full";
        case PORT_STATUS_PAPER_PROBLEM:
            return "paper problem";
        case PORT_STATUS_NO_TONER:
            return "ink sheet problem";
        case PORT_STATUS_DOOR_OPEN:
            return "door open";
        case PORT_STATUS_USER_INTERVENTION:
            return "needs attention";
        case PORT_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case PORT_STATUS_TONER_LOW:
            return "ink sheet low";
        case PORT_STATUS_WARMING_UP:
            return "warming up or in error";
        case PORT_STATUS_POWER_SAVE:
            return "power save";
        default:
            return "state " + std::to_string(status);
    }
}

PortStatusEcho::PortStatusEcho(std::u16string port, bool quiet, std::FILE* stream) {
    if (quiet) return;
    struct Last {
        std::mutex mutex;
        bool any = false;
        DWORD status = 0;
    };
    // Held by pointer because a mutex cannot be copied: the lambda stays copyable, and its copies
    // compare against the same last status.
    auto last = std::make_shared<Last>();
    luma::spooler::Spooler::Instance().SetPortStatusListener(
        [port = std::move(port), stream, last](const luma::spooler::PortStatusReport& report) {
            if (!luma::EqualsIgnoreCase(report.portName, port)) return;
            std::lock_guard lock(last->mutex);
            // `any` lets a first report of 0 through, though it equals the initial status. Reports
            // 0, 0, paper out, 0 print three lines.
            if (last->any && last->status == report.status) return;
            last->any = true;
            last->status = report.status;
            std::fprintf(stream, "lumetra: %s: %s\n", luma::ToUtf8(report.portName).c_str(),
                         PortStatusWords(report.status).c_str());
            // Still under the lock, so lines appear in the order the statuses were recorded.
            std::fflush(stream);
        });
}

PortStatusEcho::~PortStatusEcho() {
    luma::spooler::Spooler::Instance().SetPortStatusListener(nullptr);
}

}  // namespace luma::host
