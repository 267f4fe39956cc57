// What `lumetra print` shows while a job runs, when its output is no terminal.
#include "host/core/print_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace luma::host {
namespace {

// Feeds the events in order to a PrintProgress and returns all that reached the stream. The inner
// block ends the object before the stream is rewound, so the text is read only after its last
// chance to write.
std::string Shown(const std::vector<PrintEvent>& events, bool quiet = false) {
    std::FILE* stream = std::tmpfile();
    {
        PrintProgress progress(stream, false, quiet);
        for (const auto& e : events) progress(e);
    }
    std::rewind(stream);
    std::string text;
    // The result is held as int because EOF lies outside the range of byte values; stored in a
    // char, a 0xFF byte could end the loop early.
    for (int c; (c = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(stream);
    return text;
}

// Page and band vary while the totals stay at 2 pages and 16 bands, which is where the "of 2" in
// the expected lines comes from.
PrintEvent Band(int page, int band) {
    PrintEvent e{PrintEvent::Rendering};
    e.page = page, e.pages = 2, e.band = band, e.bands = 16;
    return e;
}

PrintEvent Delivered(std::uint64_t bytes) {
    PrintEvent e{PrintEvent::Delivering};
    e.bytes = bytes, e.totalBytes = 1000;
    return e;
}

PrintEvent Said(PrintEvent::Kind kind, std::string text, std::string answer = "") {
    PrintEvent e{kind};
    e.text = std::move(text), e.answer = std::move(answer);
    return e;
}

TEST(PrintProgress, WithoutATerminalEachStepIsOneLine) {
    PrintEvent rendered{PrintEvent::Rendered};
    rendered.bytes = 1000;
    PrintEvent waiting{PrintEvent::Waiting};
    waiting.waitedMs = 4100;
    // Fourteen events give ten lines. The second band of page 1 adds nothing because the page is
    // already announced, deliveries of 100 and 300 bytes pass silently while 260 is shown, and the
    // repeated "paper out" appears once. The wait of 4100 ms is printed as 4 s.
    const std::string shown = Shown({
        Band(1, 1),
        Band(1, 2),
        Band(2, 1),
        rendered,
        Delivered(100),
        Delivered(260),
        Delivered(300),
        Said(PrintEvent::PortStatus, "paper out"),
        Said(PrintEvent::PortStatus, "paper out"),
        Said(PrintEvent::Message, "Paper empty.", "Retry"),
        waiting,
        Said(PrintEvent::PortStatus, "the printer is ready"),
        Delivered(1000),
        Said(PrintEvent::JobControl, "the job was sent to the printer"),
    });
    EXPECT_EQ(shown,
              "rendering page 1 of 2\n"
              "rendering page 2 of 2\n"
              "rendered 2 pages: 1000 bytes of job data\n"
              "delivered 260 of 1000 bytes\n"
              "printer: paper out\n"
              "printer message: \"Paper empty.\" -> Retry (retrying)\n"
              "the printer kept the job waiting 4 s; still trying\n"
              "printer: the printer is ready\n"
              "delivered 1000 of 1000 bytes\n"
              "the job was sent to the printer\n");
}

TEST(PrintProgress, QuietShowsNothingButWarnings) {
    EXPECT_EQ(Shown({Band(1, 1), Said(PrintEvent::Message, "Paper empty.", "Cancel")}, true), "");
    // The same two events go through both modes: quiet keeps the warning and drops the photo line.
    // The "warning: " prefix is added by the printer of events, whereas the photo text appears
    // unchanged.
    const std::vector<PrintEvent> photo = {
        Said(PrintEvent::Warning, "a.jpg: the embedded colour profile is damaged; taken as sRGB"),
        Said(PrintEvent::Photo, "a.jpg: filled M portrait")};
    EXPECT_EQ(Shown(photo, true),
              "warning: a.jpg: the embedded colour profile is damaged; taken as sRGB\n");
    EXPECT_EQ(Shown(photo),
              "warning: a.jpg: the embedded colour profile is damaged; taken as sRGB\n"
              "a.jpg: filled M portrait\n");
}

}  // namespace
}  // namespace luma::host
