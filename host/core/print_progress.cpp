/*
 * Turns the events of a running job into text on one stream. An event goes to a live line, redrawn
 * in place and left without a newline, or to a finished line of its own. lineOpen_ remembers
 * whether a live line is standing, so that the next finished line clears it and Finish ends it.
 * The last page, percentage and port status are kept between events to suppress repeats.
 */
#include "host/core/print_progress.h"

namespace luma::host {

PrintProgress::PrintProgress(std::FILE* stream, bool live, bool quiet)
    : stream_(stream), live_(live), quiet_(quiet) {}

PrintProgress::~PrintProgress() { Finish(); }

void PrintProgress::Finish() {
    if (lineOpen_) std::fputs("\n", stream_);
    lineOpen_ = false;
    std::fflush(stream_);
}

void PrintProgress::Live(const std::string& text) {
    if (quiet_) return;
    if (!live_) return;
    // The carriage return goes back to the first column and the escape sequence erases to the end,
    // so a shorter text leaves no tail of a longer one.
    std::fprintf(stream_, "\r\033[K%s", text.c_str());
    std::fflush(stream_);
    lineOpen_ = true;
}

void PrintProgress::Line(const std::string& text) {
    if (quiet_) return;
    // The live line is erased, not ended, so the finished line takes its place.
    if (lineOpen_) std::fputs("\r\033[K", stream_);
    lineOpen_ = false;
    std::fprintf(stream_, "%s\n", text.c_str());
    std::fflush(stream_);
}

void PrintProgress::Warn(const std::string& text) {
    if (lineOpen_) std::fputs("\r\033[K", stream_);
    lineOpen_ = false;
    std::fprintf(stream_, "warning: %s\n", text.c_str());
    std::fflush(stream_);
}

void PrintProgress::operator()(const PrintEvent& event) {
    switch (event.kind) {
        case PrintEvent::Rendering:
            // Without a terminal the many band events of a page give one line, at the first of
            // them; lastPage_ starts at 0, so page 1 is announced too.
            if (!live_ && event.page != lastPage_)
                Line("rendering page " + std::to_string(event.page) + " of " +
                     std::to_string(event.pages));
            lastPage_ = event.page;
            Live("rendering page " + std::to_string(event.page) + "/" +
                 std::to_string(event.pages) + ", band " + std::to_string(event.band) + "/" +
                 std::to_string(event.bands));
            break;
        case PrintEvent::Rendered:
            // The page count is the last page announced by a Rendering event, not a field of this
            // event.
            Line("rendered " + std::to_string(lastPage_) + (lastPage_ == 1 ? " page" : " pages") +
                 ": " + std::to_string(event.bytes) + " bytes of job data");
            break;
        case PrintEvent::Delivering: {
            // A total of zero counts as fully delivered, which also avoids dividing by zero.
            int percent =
                event.totalBytes ? static_cast<int>(event.bytes * 100 / event.totalBytes) : 100;
            // Whole quarters are compared: going from 24 to 26 percent moves from 0 to 1 and
            // prints, from 26 to 49 stays at 1 and does not.
            if (!live_ && percent / 25 != lastPercent_ / 25)
                Line("delivered " + std::to_string(event.bytes) + " of " +
                     std::to_string(event.totalBytes) + " bytes");
            lastPercent_ = percent;
            Live("delivering to the printer: " + std::to_string(event.bytes) + " of " +
                 std::to_string(event.totalBytes) + " bytes (" + std::to_string(percent) + "%)");
            break;
        }
        case PrintEvent::Waiting:
            Line("the printer kept the job waiting " + std::to_string(event.waitedMs / 1000) +
                 " s; still trying");
            break;
        case PrintEvent::Message:
            Line("printer message: \"" + event.text + "\" -> " + event.answer +
                 (event.answer == "Retry" ? " (retrying)" : ""));
            break;
        case PrintEvent::PortStatus:
            if (event.text != lastStatus_) Line("printer: " + event.text);
            lastStatus_ = event.text;
            break;
        case PrintEvent::JobControl:
        case PrintEvent::Photo:
            Line(event.text);
            break;
        case PrintEvent::Warning:
            Warn(event.text);
            break;
    }
}

}  // namespace luma::host
