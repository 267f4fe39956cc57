/*
 * Keeps one process-wide table from port name to sheet report, each lookup and change made under
 * its mutex.
 */
#include "host/core/sheet_report.h"

#include <map>
#include <mutex>

namespace luma::host {
namespace {

// Port names compare without regard to case, as the spooler's do.
struct Reports {
    std::mutex mutex;
    std::map<std::u16string, std::shared_ptr<SheetReport>> byPort;
};

Reports& All() {
    static Reports reports;
    return reports;
}

std::u16string Key(const std::u16string& port) {
    std::u16string key = port;
    // Only a to z are folded, so usb001 and USB001 share an entry while other letters must match
    // exactly.
    for (auto& c : key)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return key;
}

}  // namespace

void SetSheetReport(const std::u16string& port, std::shared_ptr<SheetReport> report) {
    Reports& reports = All();
    std::lock_guard lock(reports.mutex);
    if (report)
        reports.byPort[Key(port)] = std::move(report);
    else
        reports.byPort.erase(Key(port));
}

std::shared_ptr<SheetReport> SheetReportAt(const std::u16string& port) {
    Reports& reports = All();
    std::lock_guard lock(reports.mutex);
    auto it = reports.byPort.find(Key(port));
    // The shared pointer is copied under the lock, so the caller's report outlives its replacement
    // or removal by another thread.
    return it == reports.byPort.end() ? nullptr : it->second;
}

}  // namespace luma::host
