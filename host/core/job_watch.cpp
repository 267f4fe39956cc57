/*
 * Turns what the platform reports while a job prints into PrintEvents for one listener. The
 * constructor registers three callbacks, two with the spooler and one with the message boxes, and
 * each fills an event and calls onEvent directly. The callbacks sit in process-wide singletons
 * rather than in this object, so the destructor has to take them out again.
 */
#include "host/core/job_watch.h"

#include <atomic>
#include <memory>

#include "platform/msgbox.h"
#include "platform/services/message_box_service.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {
namespace {

std::string AnswerName(int answer) {
    switch (answer) {
        case IDRETRY:
            return "Retry";
        case IDCANCEL:
            return "Cancel";
        case IDOK:
            return "OK";
        default:
            return "answer " + std::to_string(answer);
    }
}

std::string JobControlText(DWORD command) {
    switch (command) {
        case JOB_CONTROL_CANCEL:
            return "the job was cancelled";
        case JOB_CONTROL_SENT_TO_PRINTER:
            return "the job was sent to the printer";
        case JOB_CONTROL_LAST_PAGE_EJECTED:
            return "the printer ejected the last page";
        default:
            return "job control " + std::to_string(command);
    }
}

}  // namespace

JobWatch::JobWatch(PrintListener onEvent) {
    // With no listener nothing is registered, which lets the callbacks below call onEvent
    // unchecked.
    if (!onEvent) return;
    auto& spooler = luma::spooler::Spooler::Instance();
    spooler.SetPortStatusListener([onEvent](const luma::spooler::PortStatusReport& report) {
        PrintEvent event{PrintEvent::PortStatus};
        event.port = luma::ToUtf8(report.portName);
        event.code = report.status;
        // Status 0 reads as ready whatever text came with it. Otherwise the report's own text is
        // used, and an empty one falls back to the number: status 5 without text gives "printer
        // state 5".
        event.text = report.status == 0    ? "the printer is ready"
                     : report.text.empty() ? "printer state " + std::to_string(report.status)
                                           : luma::ToUtf8(report.text);
        onEvent(event);
    });
    // The monitor ends the document on the port with "sent to the printer"
    // also after a cancel: a cancelled job was not sent, so that is not told.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Copies of this callback share one flag through the pointer. It is never set back to false,
    // so a JobWatch must not be kept for a second job.
    spooler.SetJobControlListener([onEvent, cancelled](DWORD, DWORD command) {
        if (command == JOB_CONTROL_CANCEL) cancelled->store(true);
        // After a cancel, the cancel itself is told and a later "sent to the printer" is dropped;
        // other controls still pass.
        if (command == JOB_CONTROL_SENT_TO_PRINTER && cancelled->load()) return;
        PrintEvent event{PrintEvent::JobControl};
        event.code = command;
        event.text = JobControlText(command);
        onEvent(event);
    });
    luma::msgbox::MessageBoxes::Instance().SetListener(
        [onEvent](const luma::msgbox::MessageBoxRecord& box) {
            PrintEvent event{PrintEvent::Message};
            event.text = luma::ToUtf8(box.text);
            event.answer = AnswerName(box.answer);
            onEvent(event);
        });
}

JobWatch::~JobWatch() {
    auto& spooler = luma::spooler::Spooler::Instance();
    spooler.SetPortStatusListener(nullptr);
    spooler.SetJobControlListener(nullptr);
    luma::msgbox::MessageBoxes::Instance().SetListener(nullptr);
}

}  // namespace luma::host
