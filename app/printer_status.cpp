/*
 * Turns message boxes into printer reasons and job messages, and answers them without a person.
 * InstallStatusReporting makes Answer the responder, and a StatusScope names the job and printer
 * it speaks for during a delivery. Answer reports through ShowProblem, waits if the box offers
 * Retry, and picks the button; ClearProblem takes the report back when the printer moves again or
 * the scope ends. They share one Current record, guarded by its mutex.
 */
#include "printer_status.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "job_cancel.h"
#include "platform/module.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/services/message_box_service.h"
#include "platform/services/text.h"
#include "server_stop.h"

namespace luma::app {
namespace {

// What each printer message means in IPP terms, by the monitors' string ids.
struct MessageMeaning {
    const char16_t* module;
    UINT id;
    pappl_preason_t reason;
};

constexpr MessageMeaning kMeanings[] = {
    {u"lumaport.so", 1002, PAPPL_PREASON_OFFLINE},
    {u"lumaport.so", 1008, PAPPL_PREASON_OFFLINE},
    {u"lumaport.so", 1009, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},
    {u"lumaport.so", 1010, PAPPL_PREASON_MEDIA_EMPTY},
    {u"lumaport.so", 1011, PAPPL_PREASON_MEDIA_JAM},
    {u"lumaport.so", 1012, PAPPL_PREASON_MEDIA_JAM},
    {u"lumaport.so", 1017, PAPPL_PREASON_INPUT_TRAY_MISSING},
    {u"lumaport.so", 1021, PAPPL_PREASON_DOOR_OPEN},
    {u"lumalangmon.so", 2002, PAPPL_PREASON_OFFLINE},
    {u"lumalangmon.so", 2004, PAPPL_PREASON_MEDIA_JAM},
    {u"lumalangmon.so", 2006, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},
    {u"lumalangmon.so", 2008, PAPPL_PREASON_MEDIA_EMPTY},
    {u"lumalangmon.so", 2011, PAPPL_PREASON_DOOR_OPEN},
    {u"lumalangmon.so", 2017, PAPPL_PREASON_OFFLINE},
};

std::u16string ModuleString(const char16_t* file, UINT id) {
    // The monitors stay loaded for the process, as the spooler keeps them:
    // each is loaded here once.
    static std::mutex mutex;
    static std::map<std::u16string, HMODULE> modules;
    HMODULE module;
    {
        std::lock_guard lock(mutex);
        // A failed load is kept as a null entry too, so it is not tried again and that module's
        // strings come back empty from then on. The lock is held over the load so that two threads
        // cannot both load a module.
        auto [it, added] = modules.emplace(file, nullptr);
        if (added) it->second = LoadLibraryW(file);
        module = it->second;
    }
    if (!module) return {};
    WCHAR text[512];
    int n = LoadStringW(module, id, text, 512);
    return n > 0 ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

// The job and printer are borrowed pointers, set only while a StatusScope lives, and null
// otherwise. The stopped flag means that a problem was reported and not yet cleared.
struct Current {
    std::mutex mutex;
    pappl_job_t* job = nullptr;
    pappl_printer_t* printer = nullptr;
    std::shared_ptr<CancelSwitch> cancel;
    bool stopped = false;
    int retryIntervalMs = 5000;
};

Current& State() {
    static Current current;
    return current;
}

void ShowProblem(const std::string& text, pappl_preason_t reason) {
    Current& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.printer) return;
    // The new reason replaces the other device reasons: a door opened after the paper ran out sets
    // door-open and removes media-empty. The reason itself is masked out so that it is not added
    // and removed in one call.
    papplPrinterSetReasons(s.printer, reason, PAPPL_PREASON_DEVICE_STATUS & ~reason);
    if (s.job) {
        papplJobSetMessage(s.job, "%s", text.c_str());
        papplJobSetReasons(s.job, PAPPL_JREASON_PRINTER_STOPPED, PAPPL_JREASON_NONE);
    }
    s.stopped = true;
}

void ClearProblem() {
    Current& s = State();
    std::lock_guard lock(s.mutex);
    // Without a reported problem nothing is touched, so PrinterMoving may be called often and does
    // not overwrite the job's message with "Printing.".
    if (!s.stopped || !s.printer) return;
    papplPrinterSetReasons(s.printer, PAPPL_PREASON_NONE, PAPPL_PREASON_DEVICE_STATUS);
    if (s.job) {
        papplJobSetReasons(s.job, PAPPL_JREASON_NONE, PAPPL_JREASON_PRINTER_STOPPED);
        papplJobSetMessage(s.job, "Printing.");
    }
    s.stopped = false;
}

// Cancelled, or the server stops: either way the job goes no further now.
bool CurrentJobCancelled() {
    // Takes the mutex itself, so it must not be called with it held. Without a current job the
    // answer is false.
    Current& s = State();
    std::lock_guard lock(s.mutex);
    return s.job && (papplJobIsCanceled(s.job) || (s.cancel && s.cancel->Requested()) ||
                     ServerStopping(papplPrinterGetSystem(s.printer)));
}

int Answer(const msgbox::MessageBoxRecord& box) {
    const std::string text = ToUtf8(box.text);
    ShowProblem(text, ReasonForMessage(box.text));
    const auto buttons = msgbox::ButtonsOf(box.style);
    const bool canRetry = std::find(buttons.begin(), buttons.end(), IDRETRY) != buttons.end();
    // A box without a Retry button is closed at once with the answer its style gives, but its
    // problem has been reported all the same.
    if (!canRetry) return msgbox::CloseAnswerOf(box.style);
    int interval;
    {
        // The interval is copied so that the lock is free during the wait; the cancel checks below
        // need the same mutex.
        std::lock_guard lock(State().mutex);
        interval = State().retryIntervalMs;
    }
    // The person at the printer fixes it; the job looks again after a pause,
    // of the person's time also on the virtual clock (which stands still
    // meanwhile), so that a printer whose paper stays out is not asked at once.
    constexpr int kStep = 50;
    // Waiting in short steps lets a cancel be noticed within about 50 ms; an interval of 5000
    // means 100 checks.
    for (int waited = 0; waited < interval; waited += kStep) {
        if (CurrentJobCancelled()) return IDCANCEL;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStep));
    }
    // Looks once more, for a cancel that came during the last sleep or when the interval is zero
    // and the loop never ran.
    return CurrentJobCancelled() ? IDCANCEL : IDRETRY;
}

}  // namespace

// The text must equal a monitor's string exactly, and the first matching row decides. Anything
// else becomes the general "other" reason.
pappl_preason_t ReasonForMessage(const std::u16string& text) {
    for (const MessageMeaning& meaning : kMeanings)
        if (ModuleString(meaning.module, meaning.id) == text) return meaning.reason;
    return PAPPL_PREASON_OTHER;
}

void InstallStatusReporting(int retryIntervalMs) {
    {
        std::lock_guard lock(State().mutex);
        State().retryIntervalMs = retryIntervalMs;
    }
    // The interval is stored before this, so that the first box answered already waits the given
    // time.
    msgbox::MessageBoxes::Instance().SetResponder(
        std::make_shared<msgbox::FunctionResponder>(&Answer));
}

// Scopes must not overlap: a second would replace the first one's job, and the end of either would
// clear the record. Job and printer must outlive the scope, as its end still reports on them.
StatusScope::StatusScope(pappl_job_t* job, pappl_printer_t* printer,
                         std::shared_ptr<CancelSwitch> cancel) {
    Current& s = State();
    std::lock_guard lock(s.mutex);
    s.job = job;
    s.printer = printer;
    s.cancel = std::move(cancel);
    s.stopped = false;
}

StatusScope::~StatusScope() {
    // This comes first and outside the lock: it takes the mutex itself and needs the printer and
    // job pointers that are cleared below. Otherwise a reported problem would stay on the printer
    // after the job.
    ClearProblem();
    Current& s = State();
    std::lock_guard lock(s.mutex);
    s.job = nullptr;
    s.printer = nullptr;
    s.cancel.reset();
}

void StatusScope::PrinterMoving() { ClearProblem(); }

}  // namespace luma::app
