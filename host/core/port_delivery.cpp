#include "host/core/port_delivery.h"

#include <algorithm>

#include "host/core/printer_setup.h"
#include "host/core/write_wait_watch.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/lpt_monitor.h"
#include "platform/module.h"
#include "platform/monitor.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {
namespace {

// The spooler hands a monitor its data in pieces of this size.
constexpr std::size_t kPiece = 16 * 1024;
constexpr DWORD kRetryPauseMs = 100;

struct LoadedMonitor {
    HMODULE module = nullptr;
    LPMONITOREX table = nullptr;
};

LoadedMonitor LoadMonitor(MonitorKind kind, std::string& failure) {
    const char16_t* file = kind == MonitorKind::Scsi ? u"lumaport.so" : u"lumalangmon.so";
    LoadedMonitor loaded;
    loaded.module = LoadLibraryW(file);
    if (!loaded.module) {
        failure =
            "cannot load " + luma::ToUtf8(file) + " beside the program; build the project first";
        return loaded;
    }
    auto initialize = reinterpret_cast<InitializePrintMonitorProc>(
        GetProcAddress(loaded.module, "InitializePrintMonitor"));
    if (!initialize) {
        failure = luma::ToUtf8(file) + " has no InitializePrintMonitor; rebuild the project";
        return loaded;
    }
    std::u16string key = kind == MonitorKind::Scsi ? kScsiMonitorKey : kLangMonitorKey;
    loaded.table = initialize(key.data());
    if (!loaded.table) failure = luma::ToUtf8(file) + " did not start";
    return loaded;
}

bool JobCancelled(DWORD jobId) {
    auto job = luma::spooler::Spooler::Instance().FindJob(jobId);
    return job && job->cancelled;
}

std::string Failure(const char* step, DWORD error) {
    return std::string("the port monitor failed at ") + step + " (error " + std::to_string(error) +
           ")";
}

}  // namespace

MonitorKind MonitorForDriver(const std::u16string& driverName) {
    return luma::EqualsIgnoreCase(driverName, kScsiDriverName) ? MonitorKind::Scsi
                                                               : MonitorKind::LanguageMonitor;
}

DeliveryOutcome DeliverJob(const DeliveryTarget& target, std::span<const std::uint8_t> data,
                           const std::function<void(const DeliveryProgress&)>& onProgress) {
    DeliveryOutcome outcome;
    LoadedMonitor monitor = LoadMonitor(target.monitor, outcome.failure);
    if (!monitor.table) return outcome;
    MONITOR& m = monitor.table->Monitor;

    std::u16string port = target.portName;
    std::u16string printer = target.printerName;
    std::u16string document = target.documentName;
    HANDLE handle = nullptr;
    BOOL opened = target.monitor == MonitorKind::Scsi
                      ? (m.pfnOpenPort ? m.pfnOpenPort(port.data(), &handle) : FALSE)
                      : (m.pfnOpenPortEx ? m.pfnOpenPortEx(port.data(), printer.data(), &handle,
                                                           LumaLptPortMonitor())
                                         : FALSE);
    if (!opened) {
        outcome.error = GetLastError();
        outcome.failure = "cannot open port " + luma::ToUtf8(port) + " (error " +
                          std::to_string(outcome.error) + "); is the printer connected?";
        return outcome;
    }
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    if (!m.pfnStartDocPort(handle, printer.data(), target.jobId, 1,
                           reinterpret_cast<LPBYTE>(&docInfo))) {
        outcome.error = GetLastError();
        outcome.failure = Failure("the start of the job", outcome.error);
        m.pfnClosePort(handle);
        return outcome;
    }

    DeliveryProgress progress{0, data.size(), 0};
    // While a write waits for the printer the progress hears of it as it goes.
    WriteWaitWatch watch([&](std::uint64_t waitedMs) {
        if (onProgress) onProgress({progress.delivered, progress.total, waitedMs});
    });
    while (progress.delivered < data.size()) {
        if (JobCancelled(target.jobId)) break;
        std::size_t piece =
            std::min(kPiece, data.size() - static_cast<std::size_t>(progress.delivered));
        DWORD written = 0;
        std::uint64_t before = GetTickCount64();
        watch.WriteStarted();
        BOOL ok = m.pfnWritePort(handle, const_cast<LPBYTE>(data.data() + progress.delivered),
                                 static_cast<DWORD>(piece), &written);
        watch.WriteEnded();
        progress.waitedMs = GetTickCount64() - before;
        if (!ok) {
            outcome.error = GetLastError();
            break;
        }
        progress.delivered += std::min<std::uint64_t>(written, piece);
        if (onProgress) onProgress(progress);
        // A monitor that took nothing is offered the data again a little later.
        if (written == 0) Sleep(kRetryPauseMs);
    }
    outcome.cancelled = JobCancelled(target.jobId) || outcome.error == ERROR_PRINT_CANCELLED;
    // The spooler ends the document on the port also after a failure.
    m.pfnEndDocPort(handle);
    m.pfnClosePort(handle);
    outcome.cancelled = outcome.cancelled || JobCancelled(target.jobId);
    if (outcome.cancelled) {
        outcome.failure = "the job was cancelled";
    } else if (outcome.error) {
        outcome.failure = Failure("a write", outcome.error);
    } else {
        outcome.completed = true;
    }
    return outcome;
}

}  // namespace luma::host
