// A job's pages go to the printer while later pages render: page n is
// delivered from the spool file as page n + 1 is rendered into it. Each run
// is on the virtual clock, where a designed wait takes no time and the
// delivery's thread counts as one that holds time still while it works.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "error/error.h"
#include "host/core/print_job.h"
#include "host/core/printer_lookup.h"
#include "platform/clock.h"
#include "sim/print_output.h"
#include "tests/print/print_fixture.h"

namespace luma::host {
namespace {

using namespace print_testing;

// What the job told its listener, from whichever thread it came.
class Heard {
  public:
    PrintListener Listener() {
        return [this](const PrintEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
        };
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    std::vector<PrintEvent> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool Any(const std::function<bool(const PrintEvent&)>& match) const {
        const auto events = Events();
        return std::any_of(events.begin(), events.end(), match);
    }
    // Where the first event of this kind (and page, for Rendering) is; the end when none came.
    std::size_t First(PrintEvent::Kind kind, int page = 0) const {
        const auto events = Events();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind && (page == 0 || events[i].page == page)) return i;
        return events.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<PrintEvent> events_;
};

bool Cancelled(const PrintEvent& e) {
    return e.kind == PrintEvent::JobControl && e.text == "the job was cancelled";
}

std::optional<luma::Error> FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const luma::Error& e) {
        return e;
    }
    return std::nullopt;
}

class JobOverlap : public PrintEndToEnd {
  protected:
    // The job's pages: paper M portrait, the driver's defaults.
    void SetUp() override {
        PrintEndToEnd::SetUp();
        pages_ = {Pattern(1112, 1592, 11), Pattern(1112, 1592, 23)};
    }

    std::unique_ptr<PrintJob> Start(const char* printer,
                                    std::optional<luma::sim::Scenario> scenario = std::nullopt) {
        SimulatedChoices choices;
        choices.printouts = state_ / "printouts";
        choices.scenario = std::move(scenario);
        const SimulatedPrinters& printers = AttachSimulatedPrinters(context_, choices);
        output_ =
            std::string(printer) == "SCSI" ? &printers.scsi->Output() : &printers.lpt->Output();
        const JobStart start{ResolvePrinter(printer).name, u"overlap.png", state_ / "spool", 2,
                             heard_.Listener()};
        return PrintJob::ToRender(start, PrintOptions{});
    }

    // A job whose first page the port took whole and the printer printed,
    // while the job waits for its second; none when that never happens.
    std::unique_ptr<PrintJob> WithPageOnePrinted(const char* printer) {
        heard_.Clear();
        auto job = Start(printer);
        job->Page(pages_[0]);
        const std::uint64_t bytes = job->Account().spoolBytes;
        if (WaitFor([&] {
                return output_->Prints() == 1 && heard_.Any([bytes](const PrintEvent& e) {
                    return e.kind == PrintEvent::Delivering && e.bytes == bytes;
                });
            }))
            return job;
        ADD_FAILURE() << "page 1 reached the printer only with the job's end";
        return nullptr;
    }

    // Waits on the platform's clock, so that the virtual clock moves while
    // the delivery waits for the printer; false when ten minutes passed first.
    static bool WaitFor(const std::function<bool()>& done) {
        const std::uint64_t start = GetTickCount64();
        while (!done())
            if (GetTickCount64() - start > 600000)
                return false;
            else
                Sleep(50);
        return true;
    }

    std::vector<Image> pages_;
    Heard heard_;
    luma::sim::PrintOutput* output_ = nullptr;
};

TEST_F(JobOverlap, PageOneIsPrintedBeforePageTwoIsRendered) {
    for (const char* printer : kPrinters) {
        SCOPED_TRACE(printer);
        const auto job = WithPageOnePrinted(printer);
        ASSERT_TRUE(job);
        job->Page(pages_[1]);
        job->Finish();

        const JobAccount& account = job->Account();
        EXPECT_TRUE(account.delivered);
        EXPECT_EQ(account.deliveredBytes, account.spoolBytes);
        EXPECT_LT(heard_.First(PrintEvent::Delivering), heard_.First(PrintEvent::Rendering, 2));
        ASSERT_EQ(account.sheets.size(), 2u);
        const auto sheets = output_->Sheets();
        ASSERT_EQ(sheets.size(), 2u);
        for (int page = 0; page < 2; ++page)
            EXPECT_EQ(TurnedMismatches(sheets[page].sheet, pages_[page]), 0) << "page " << page;
    }
}

// The plug-in fails on page 2 (the spooler refuses a write) while page 1 is
// at the printer: the job is cancelled in the spooler, the delivery ends the
// document at the port without a byte of page 2, and the account says
// that page 1 reached the printer. The port takes the next job.
TEST_F(JobOverlap, ARenderingFailureAfterTheDeliveryBeganCancelsTheJobAtThePort) {
    for (const char* printer : kPrinters) {
        SCOPED_TRACE(printer);
        const auto job = WithPageOnePrinted(printer);
        ASSERT_TRUE(job);
        const std::uint64_t pageBytes = job->Account().spoolBytes;
        luma::spooler::Spooler::Instance().FailWriteAt(pageBytes + pageBytes / 2, false);
        const auto failure = FailureOf([&] { job->Page(pages_[1]); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), luma::ErrorKind::System) << failure->Text();
        EXPECT_NE(failure->Text().find("lumarender stopped writing"), std::string::npos);

        const JobAccount& account = job->Account();
        EXPECT_TRUE(account.delivering);
        EXPECT_FALSE(account.delivered);
        EXPECT_EQ(account.pagesDelivered, 1);
        EXPECT_EQ(account.deliveredBytes, pageBytes) << "nothing of page 2 went out";
        EXPECT_EQ(account.sheets.size(), 1u);
        EXPECT_EQ(output_->Prints(), 1u);
        EXPECT_TRUE(heard_.Any(Cancelled));
        EXPECT_EQ(FailureOf([&] { job->Finish(); })->Text(), "the job has ended");

        const auto next = Start(printer);
        next->Page(pages_[1]);
        next->Finish();
        EXPECT_TRUE(next->Account().delivered);
        EXPECT_EQ(next->Account().sheets.size(), 1u);
    }
}

// A cancel while the delivery waits for the page being rendered ends the
// delivery at once, not when that page is done; the next page is not rendered.
TEST_F(JobOverlap, ACancelWhileTheDeliveryWaitsForAPageEndsItAtThePortAtOnce) {
    for (const char* printer : kPrinters) {
        SCOPED_TRACE(printer);
        const auto job = WithPageOnePrinted(printer);
        ASSERT_TRUE(job);
        const std::uint64_t pageBytes = job->Account().spoolBytes;
        job->Cancel();
        EXPECT_TRUE(WaitFor([&] { return heard_.Any(Cancelled); }))
            << "the delivery waited on for the next page";
        const auto failure = FailureOf([&] { job->Page(pages_[1]); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), luma::ErrorKind::Cancelled);
        EXPECT_EQ(heard_.First(PrintEvent::Rendering, 2), heard_.Events().size());
        const JobAccount& account = job->Account();
        EXPECT_EQ(account.pagesDelivered, 1);
        EXPECT_EQ(account.deliveredBytes, pageBytes);
        EXPECT_EQ(account.sheets.size(), 1u);
    }
}

// The printer is out of paper from the start and the person answers Cancel:
// the delivery fails while the job still has a page to render, and that
// page is not rendered; the job ends with the delivery's failure.
TEST_F(JobOverlap, ADeliveryFailureStopsTheRenderingAtTheNextPage) {
    const char* const emptyFromTheStart[] = {
        R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "forever": true}]}})",
        R"({"lpt": {"faults": [{"kind": "status", "code": "029202", "forever": true}]}})",
    };
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(kPrinters[model]);
        heard_.Clear();
        const auto job =
            Start(kPrinters[model], luma::sim::ParseScenario(emptyFromTheStart[model]));
        job->Page(pages_[0]);
        ASSERT_TRUE(WaitFor([&] { return heard_.Any(Cancelled); }));
        // On the virtual clock the delivery has ended once this sleep has.
        Sleep(10000);
        const auto failure = FailureOf([&] { job->Page(pages_[1]); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), luma::ErrorKind::Cancelled) << failure->Text();
        EXPECT_EQ(heard_.First(PrintEvent::Rendering, 2), heard_.Events().size())
            << "page 2 was rendered";
        EXPECT_TRUE(heard_.Any([](const PrintEvent& e) {
            return e.kind == PrintEvent::Message && e.answer == "Cancel";
        }));
        const JobAccount& account = job->Account();
        EXPECT_EQ(account.pages, 1);
        EXPECT_EQ(account.pagesDelivered, 0);
        EXPECT_TRUE(account.sheets.empty());
        EXPECT_EQ(output_->Prints(), 0u);
    }
}

// `lumetra print` of two photos whose second page fails to render once the
// first went to the port: the failure is the summary's, which says how many
// pages reached the printer, instead of a bare error line that would leave
// the person to think that nothing was sent.
TEST_F(JobOverlap, AFailureAfterTheDeliveryBeganIsTheSummarysWithThePagesThatReachedThePrinter) {
    PrintRequest request;
    request.images = {WritePicture(pages_[0], "first.png"), WritePicture(pages_[1], "second.png")};
    request.printer = "SCSI";
    const std::uint64_t pageBytes = 1112ull * 1592 * 3;
    luma::spooler::Spooler::Instance().FailWriteAt(pageBytes + pageBytes / 2, false);
    Printed printed = Print(request);
    const PrintSummary& summary = printed.summary;
    ASSERT_TRUE(summary.failure);
    EXPECT_NE(summary.FailureText().find("lumarender stopped writing"), std::string::npos);
    EXPECT_GE(summary.pagesDelivered, static_cast<int>(summary.sheets.size()));
    const std::string line = SummaryLine(summary);
    EXPECT_NE(line.find("(" + std::to_string(summary.pagesDelivered) +
                        " of 2 pages reached the printer; "),
              std::string::npos)
        << line;
}

}  // namespace
}  // namespace luma::host
