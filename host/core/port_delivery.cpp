#include "host/core/port_delivery.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "error/error.h"
#include "host/core/write_wait_watch.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/lpt_monitor.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {
namespace {

// The spooler hands a monitor its data in pieces of this size.
constexpr std::size_t kPiece = 16 * 1024;
// Keeps a monitor that accepts nothing for the moment from being called in a tight loop.
constexpr DWORD kRetryPauseMs = 100;

std::string Failure(const char* step, DWORD error) {
    return std::string("the port monitor failed at ") + step + " (error " + std::to_string(error) +
           ")";
}

}  // namespace

bool SpoolerJobCancelled(DWORD jobId) {
    auto job = luma::spooler::Spooler::Instance().FindJob(jobId);
    return job && job->cancelled;
}

void DeliverJob(const DeliveryTarget& target, SpoolReader& spool, const DeliveryWatch& watch) {
    auto cancelled = [&] {
        return (watch.cancelled && watch.cancelled()) || SpoolerJobCancelled(target.jobId);
    };
    // A job cancelled before its delivery opens no port.
    if (cancelled()) throw Error::Cancelled("the job was cancelled");
    MONITOR& m = StartedMonitor(target.monitor);

    std::u16string port = target.portName;
    std::u16string printer = target.printerName;
    std::u16string document = target.documentName;
    HANDLE handle = nullptr;
    BOOL opened = target.monitor == MonitorKind::Scsi
                      ? (m.pfnOpenPort ? m.pfnOpenPort(port.data(), &handle) : FALSE)
                      : (m.pfnOpenPortEx ? m.pfnOpenPortEx(port.data(), printer.data(), &handle,
                                                           LumaLptPortMonitor())
                                         : FALSE);
    if (!opened)
        throw Error::Device("cannot open port " + luma::ToUtf8(port) + " (error " +
                            std::to_string(GetLastError()) + "); is the printer connected?");
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    if (!m.pfnStartDocPort(handle, printer.data(), target.jobId, 1,
                           reinterpret_cast<LPBYTE>(&docInfo))) {
        const DWORD error = GetLastError();
        m.pfnClosePort(handle);
        throw Error::Device(Failure("the start of the job", error));
    }

    DWORD error = 0;
    bool stopped = false;
    std::exception_ptr failure;  // of the spool data or the watch
    DeliveryProgress progress;
    std::optional<WriteWaitWatch> waits;
    if (watch.onWaiting) waits.emplace(watch.onWaiting);
    try {
        for (;;) {
            if ((stopped = cancelled())) break;
            const auto piece = spool.Piece(progress.delivered, kPiece);
            if (piece.empty()) break;
            DWORD written = 0;
            const std::uint64_t before = GetTickCount64();
            if (waits) waits->WriteStarted();
            const BOOL ok = m.pfnWritePort(handle, const_cast<LPBYTE>(piece.data()),
                                           static_cast<DWORD>(piece.size()), &written);
            if (waits) waits->WriteEnded();
            progress.waitedMs = GetTickCount64() - before;
            // A monitor that fails a write still says what it took of it
            // (up to a print command, say): those bytes reached the printer.
            if (!ok) error = GetLastError();
            progress.failed = !ok;
            progress.delivered += std::min<std::uint64_t>(written, piece.size());
            progress.total = spool.Size();
            // What the port has taken is not needed again.
            spool.Release(progress.delivered);
            if (watch.onProgress) watch.onProgress(progress);
            if (!ok) break;
            // A monitor that took nothing is offered the data again a little later.
            if (written == 0) Sleep(kRetryPauseMs);
        }
    } catch (...) {
        // A reader stopped while it waited for a page: the cancel is told as
        // at the top of the loop, before the port's document ends.
        failure = std::current_exception();
        stopped = cancelled();
    }
    stopped = stopped || error == ERROR_PRINT_CANCELLED;
    // The spooler ends the document on the port also after a failure.
    m.pfnEndDocPort(handle);
    m.pfnClosePort(handle);
    if (stopped || cancelled()) throw Error::Cancelled("the job was cancelled");
    if (failure) std::rethrow_exception(failure);
    if (error) throw Error::Device(Failure("a write", error));
}

}  // namespace luma::host
