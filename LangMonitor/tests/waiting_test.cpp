// Waiting for the printer and its messages: silence, errors with Retry and
// Cancel, a poll that does not end, high temperature, busy.
#include <gtest/gtest.h>

#include "block_job_stream.h"
#include "expected_stream.h"
#include "monitor_fixture.h"
#include "platform/language.h"

namespace {

using namespace luma::langmon::testing;

// Checks what WritePort does while it waits for the printer: how many bytes it takes, which boxes
// it shows, and what the job and the port log receive. Each test scripts the device's replies by
// request number, starts a job and writes a page stream. Request 1 belongs to the model check in
// StartDoc; the first write's wait uses 2 and 3, and when those give ready, the print command's
// wait uses 4 and 5. A script must therefore be set before StartJob and answer request 1, or the
// port does not count as status capable. Times are compared as exact ticks, so the tests also fix
// the length of the waits.
constexpr UINT kOkStyle = 0x12030;
// Used where the user has a choice, as with paper empty or a jam. The boxes with only OK belong to
// the cases where the job is cancelled whatever the answer.
constexpr UINT kRetryCancelStyle = 0x12035;

class Waiting : public MonitorFixture {
  protected:
    // Replies by request number; the model check's request is number 1.
    void Script(std::function<std::optional<Bytes>(int)> script) {
        device_->SetScript(std::move(script));
    }
    HANDLE StartJob() {
        HANDLE port = Open();
        jobId_ = NewSpoolerJob();
        EXPECT_TRUE(StartDoc(port, jobId_));
        // Without this flag the writes would not wait for a status at all, and the tests below
        // would prove nothing.
        EXPECT_TRUE(Port(port)->flags.Has(luma::langmon::kPortStatusCapable));
        return port;
    }
    static std::u16string Text(DWORD id) {
        const WCHAR* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
        // returns its length. That text need not end in a null character, so the string is built
        // from the length.
        int n = LoadStringW(luma::langmon::MonitorModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
        return std::u16string(text, static_cast<std::size_t>(n));
    }
    bool HasReport(DWORD status, DWORD severity) const {
        for (auto& r : PortLog())
            if (r.status == status && r.severity == severity) return true;
        return false;
    }
    DWORD jobId_ = 0;
};

TEST_F(Waiting, ReadyPrinterNeedsOneTurnAndNoBox) {
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    int before = device_->Requests();
    WriteResult r = Write(port, stream, 0, 200);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 200u);
    // The wait's own request and the poll's one.
    EXPECT_EQ(device_->Requests(), before + 2);
    EXPECT_TRUE(Port(port)->jobs->flags.Has(luma::langmon::kJobReadyConfirmed));
    // Ready stays confirmed: the next write does not wait again.
    before = device_->Requests();
    std::uint64_t t = Now();
    r = Write(port, stream, 200, 100);
    EXPECT_EQ(r.written, 100u);
    EXPECT_EQ(device_->Requests(), before);
    EXPECT_EQ(Now(), t);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Waiting, SilentPrinterIsNotConnectedAfterReadTimeout) {
    Script([](int n) { return n == 1 ? std::optional<Bytes>(ReadyReply()) : std::nullopt; });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    std::uint64_t start = Now();
    WriteResult r = Write(port, stream);
    // The write succeeds with its full length although nothing went down. The job is cancelled,
    // and its data is swallowed so that the caller does not offer it again.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, stream.size());
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Printer is not connected.");
    EXPECT_EQ(boxes[0].style, kOkStyle);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // Turns every 2 s from the start of the wait (after its request and 200 ms);
    // the first one more than 60 s after it shows the message.
    EXPECT_EQ(boxes[0].tick - start, 200u + 62000u);
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_CANCEL});
    EXPECT_TRUE(HasReport(PORT_STATUS_OFFLINE, 1));
    EXPECT_TRUE(device_->JobBytes().empty());
    // Everything after is dropped, and the job is cancelled again.
    r = Write(port, stream);
    EXPECT_EQ(r.written, stream.size());
    EXPECT_EQ(JobControl(jobId_), (std::vector<DWORD>{JOB_CONTROL_CANCEL, JOB_CONTROL_CANCEL}));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(device_->JobBytes().empty());
}

TEST_F(Waiting, ReadTimeoutComesFromTheRegistry) {
    luma::registry::Registry::Instance().SetDword(kMonitorKey, u"ReadTimeout", 10000);
    // The value is read when the monitor is initialised, so changing the registry has no effect
    // until this call.
    ASSERT_NE(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(kMonitorKey)), nullptr);
    Script([](int n) { return n == 1 ? std::optional<Bytes>(ReadyReply()) : std::nullopt; });
    HANDLE port = StartJob();
    std::uint64_t start = Now();
    Write(port, PageStream(8, 2, 1));
    ASSERT_EQ(Boxes().size(), 1u);
    // The same rule as with the default timeout: the turn at 10000 ms is not over it, the one at
    // 12000 is.
    EXPECT_EQ(Boxes()[0].tick - start, 200u + 12000u);
    // The registry instance and the monitor's settings are shared with other tests, so the 60000
    // ms they count on is put back and read in again.
    luma::registry::Registry::Instance().SetDword(kMonitorKey, u"ReadTimeout", 60000);
    luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(kMonitorKey));
}

TEST_F(Waiting, PaperEmptyWithRetryGoesOnAndLosesNothing) {
    // Paper empty for the first wait's two replies, ready after the Retry.
    Script([](int n) {
        return std::optional<Bytes>(n == 2 || n == 3 ? Reply(0x02, 0x92, 0x02) : ReadyReply());
    });
    // The answer has to be queued before the write, because the box is shown and answered inside
    // Spool.
    responder_->Push(IDRETRY);
    HANDLE port = StartJob();
    Bytes stream = PageStream(12, 3, 2);
    ASSERT_TRUE(Spool(port, stream));
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Paper empty.");
    EXPECT_EQ(boxes[0].style, kRetryCancelStyle);
    EXPECT_EQ(boxes[0].answer, IDRETRY);
    auto log = PortLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].status, PORT_STATUS_PAPER_OUT);
    EXPECT_EQ(log[0].severity, 1u);
    EXPECT_EQ(log[1].status, 0u);  // cleared by the Retry
    EXPECT_EQ(log[1].severity, 0u);
    // Nothing of the stream is missing or sent twice after the Retry. The expected bytes differ
    // from the stream only by what status mode changes in it, the print command and its zero
    // bytes.
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
}

TEST_F(Waiting, PaperEmptyWithCancelDropsTheRest) {
    // Paper runs out at the print command's wait.
    Script([](int n) {
        return std::optional<Bytes>(n >= 4 ? Reply(0x02, 0x92, 0x02) : ReadyReply());
    });
    // No answer is queued for the box, and the responder then gives IDCANCEL.
    HANDLE port = StartJob();
    Bytes stream = PageStream(12, 3, 2);
    Append(stream, PageStream(12, 3, 1));
    ASSERT_TRUE(Spool(port, stream));
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Paper empty.");
    EXPECT_EQ(boxes[0].answer, IDCANCEL);
    auto control = JobControl(jobId_);
    ASSERT_FALSE(control.empty());
    // Each write that is dropped cancels the job again, so the number of calls depends on how
    // Spool divides the stream. Only their kind is checked.
    for (DWORD c : control) EXPECT_EQ(c, JOB_CONTROL_CANCEL);
    // The first page up to its print block reached the printer, nothing after.
    std::size_t printAt = PageStream(12, 3, 2).size() - 512 - 64;
    EXPECT_EQ(device_->JobBytes(),
              Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(printAt)));
}

TEST_F(Waiting, PollThatDoesNotEndShowsNotRespondingEveryFifteenSeconds) {
    // Two recognised codes in turn: no status is ever accepted, and the poll
    // runs until it has counted 100 replies, about 50 seconds.
    Script(
        [](int n) { return std::optional<Bytes>(n % 2 ? ReadyReply() : Reply(0x02, 0x92, 0x02)); });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    std::uint64_t start = Now();
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, stream.size());
    auto boxes = Boxes();
    // Boxes come at 30 and 45 seconds. The poll ends at about 50, before a third would be due at
    // 60.
    ASSERT_EQ(boxes.size(), 2u);
    for (auto& box : boxes) {
        EXPECT_EQ(box.text, Text(2017));
        EXPECT_EQ(box.style, kOkStyle);
    }
    EXPECT_EQ(boxes[0].tick - start, 200u + 30000u);
    EXPECT_EQ(boxes[1].tick - boxes[0].tick, 15000u);
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_CANCEL});
    auto log = PortLog();
    // The port is reported offline once, not once per box, and cleared again afterwards.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, PORT_STATUS_OFFLINE);
    EXPECT_EQ(log[0].severity, 1u);
    EXPECT_EQ(log[1].status, 0u);
    EXPECT_EQ(log[1].severity, 0u);
    EXPECT_TRUE(device_->JobBytes().empty());
}

TEST_F(Waiting, PrintCommandAtHighTemperatureIsTakenAgainLater) {
    // Hot for the print command's first wait (requests 4 and 5), ready after.
    Script([](int n) {
        return std::optional<Bytes>(n == 4 || n == 5 ? Reply(0x02, 0x93, 0x01) : ReadyReply());
    });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    std::size_t printAt = stream.size() - 512 - 64;
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    // A short count tells the caller to offer the rest again, beginning with the print block
    // itself. A box would be wrong here, as the printer recovers without help.
    EXPECT_EQ(r.written, printAt);  // the print block is not consumed
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(HasReport(PORT_STATUS_WARMING_UP, 1));
    auto sent = device_->JobBytes();
    EXPECT_EQ(sent, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(printAt)));
    ASSERT_TRUE(
        Spool(port, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(printAt), stream.end())));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(HasReport(0, 1));  // back to ready
}

TEST_F(Waiting, PrintCommandSplitAcrossCallsIsDeferredWhole) {
    Script([](int n) {
        return std::optional<Bytes>(n == 4 || n == 5 ? Reply(0x02, 0x93, 0x01) : ReadyReply());
    });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    std::size_t printAt = stream.size() - 512 - 64;
    // The first 20 bytes of the print block are reported as taken but held back, since a command
    // goes down only when it is complete.
    ASSERT_TRUE(Spool(
        port, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(printAt + 20))));
    // The rest of the print block completes it; hot: nothing of it is taken.
    WriteResult r = Write(port, stream, printAt + 20);
    EXPECT_TRUE(r.ok);
    // Zero refers to this call's bytes only. The 20 from the call before stay held, so the caller
    // must go on from printAt + 20; starting again at printAt would send them twice.
    EXPECT_EQ(r.written, 0u);
    ASSERT_TRUE(Spool(
        port, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(printAt + 20), stream.end())));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
}

TEST_F(Waiting, HighTemperatureAtTheFirstWriteTakesNothing) {
    Script([](int n) {
        return std::optional<Bytes>(n == 2 || n == 3 ? Reply(0x02, 0x93, 0x01) : ReadyReply());
    });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    std::uint64_t start = Now();
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 0u);
    // The pause keeps a caller that simply repeats the write from running in a tight loop while
    // the printer cools.
    EXPECT_GE(Now() - start, 1000u);  // one second per attempt
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Waiting, BusyPrinterTakesNothingUntilItIsReady) {
    Script([](int n) {
        // Four busy replies cover two waits of two requests each. The write below uses 2 and 3,
        // and Spool's first attempt meets 4 and 5, so it has to try again after a write that took
        // nothing.
        return std::optional<Bytes>(n >= 2 && n <= 5 ? Reply(0x00, 0x50, 0x34) : ReadyReply());
    });
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 0u);
    EXPECT_TRUE(Port(port)->jobs->flags.Has(luma::langmon::kJobPrinterBusy));
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(PortLog().empty() || PortLog().back().status == 0);
}

TEST_F(Waiting, WriteThatRunsOutOfTimeShowsNotConnected) {
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    // With ready already confirmed, the next write does not wait for a status, and the timeout can
    // only come from the stalled write itself.
    ASSERT_TRUE(Write(port, stream, 0, 64).ok);  // ready confirmed
    device_->StallWrites(1000000);
    std::uint64_t start = Now();
    WriteResult r = Write(port, stream, 64);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, stream.size() - 64);
    EXPECT_GE(Now() - start, 10000u);  // WriteTimeout
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"Printer is not connected.");
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_CANCEL});
    device_->StallWrites(0);
}

TEST_F(Waiting, JapaneseMessagesHaveTheSameIds) {
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    Script([](int n) {
        return std::optional<Bytes>(n == 2 || n == 3 ? Reply(0x02, 0x90, 0x00) : ReadyReply());
    });
    HANDLE port = StartJob();
    Write(port, PageStream(8, 2, 1));
    // Set back before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would get Japanese texts.
    LumaSetUiLanguage(0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"用紙が詰まりました。");
    EXPECT_EQ(Boxes()[0].style, kRetryCancelStyle);
}

class LptWaiting : public Waiting {
  protected:
    std::u16string PortName() const override { return u"LPT1:"; }
};

TEST_F(LptWaiting, PartialWritesAreRetriedEveryHalfSecond) {
    HANDLE port = StartJob();
    Bytes stream = PageStream(8, 2, 1);
    ASSERT_TRUE(Write(port, stream, 0, 64).ok);
    device_->SetAcceptPerWrite(100);
    std::uint64_t start = Now();
    Bytes block(1000, 0);  // plain bytes: one WriteBlock of 1000
    WriteResult r = Write(port, block);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 1000u);
    // At 100 bytes per write, 1000 bytes need ten writes with nine pauses between them, 4500 ms in
    // all. There is no pause after the last.
    EXPECT_EQ(Now() - start, 9u * 500);
    device_->SetAcceptPerWrite(SIZE_MAX);
}

TEST_F(LptWaiting, StatusModeOnLptSendsTheWholePage) {
    HANDLE port = StartJob();
    Bytes stream = PageStream(10, 3, 2);
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
}

}  // namespace
