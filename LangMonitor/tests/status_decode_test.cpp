// The status replies and the status polls that accept them.
#include <gtest/gtest.h>

#include "LangMonitor/block_writer.h"
#include "LangMonitor/job_list.h"
#include "LangMonitor/status_poll.h"
#include "LangMonitor/status_table.h"
#include "monitor_fixture.h"
#include "platform/sync.h"

namespace {

using namespace luma::langmon::testing;
using luma::langmon::LookUpStatus;
using E = luma::langmon::StatusEffect;

// The rows with a wrong header carry code 00 00 00, which would read as ready, so only the header
// can be the reason for refusing them. The two-byte row fails the same way: its missing fifth byte
// counts as 0, not 3.
TEST(StatusReplies, AreNotRecognisedWithAnotherHeaderOrCode) {
    const Bytes unrecognised[] = {
        {0xE4, 0x72, 0x00, 0x00, 0x03, 0x02, 0x92, 0x07},  // unknown code
        {0x00, 0x72, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00},  // first byte 0
        {0xE4, 0x73, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00},
        {0xE4, 0x72, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00},
        {0xE4, 0x72, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00},
        {0xE4, 0x72, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
        {0xE4, 0x72},
        {},
    };
    for (const Bytes& reply : unrecognised) EXPECT_FALSE(LookUpStatus(reply.data(), reply.size()));
}

TEST(StatusReplies, ReadMissingBytesAsZero) {
    // The reply buffer is zero-filled: five header bytes alone read as code 00 00 00.
    Bytes shortReply = {0xE4, 0x72, 0x00, 0x00, 0x03};
    // The size passed is 5, so the lookup itself has to supply the three code bytes instead of
    // reading past the end of the vector.
    auto entry = LookUpStatus(shortReply.data(), shortReply.size());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->effect, E::Ready);
}

// Turns and recognised replies stop the poll on reaching their limit, elapsed milliseconds only on
// passing it. So 199, 99 and 90000 together still go on, while 200 turns, 100 replies or 90001 ms
// is enough alone.
TEST(PollLimits, StopAtTwoHundredTurnsAHundredRepliesOrNinetySeconds) {
    struct {
        DWORD turns, recognised, elapsed;
        bool stop;
    } cases[] = {
        {199, 99, 90000, false}, {200, 0, 0, true},       {0, 100, 0, true},
        {0, 0, 90001, true},     {150, 99, 89999, false}, {1, 1, 500, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(luma::langmon::PollLimitReached(c.turns, c.recognised, c.elapsed), c.stop)
            << c.turns << " " << c.recognised << " " << c.elapsed;
}

// A port record with a job, as StartDocPort leaves it, for running polls on
// the test's own thread.
class PollTest : public MonitorFixture {
  protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        // The port keeps a bare pointer into this string, so name_ must live as long as port_ and
        // must not be reassigned after SetUp.
        name_ = PortName();
        port_.name = name_.data();
        port_.isUsb = PortName().starts_with(u"USB") ? 1 : 0;
        port_.lower = *LumaLptPortMonitor();
        ASSERT_TRUE(port_.lower.pfnOpenPort(name_.data(), &port_.lowerPort));
        // Manual reset and initially signalled, the state of a port with no poll under way. Since
        // a wait does not reset it, tests can check it with a zero timeout without changing it.
        port_.statusDone.store(CreateEventW(nullptr, TRUE, TRUE, nullptr));
        jobId_ = NewSpoolerJob();
        luma::langmon::LangJob* job = luma::langmon::CreateJob(kPrinterName);
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &job->printer, nullptr));
        job->jobId = jobId_;
        luma::langmon::LinkJob(&port_, job);
        // The lambda looks up next_ at every request, so a test can call Replies again between two
        // polls without setting a new script.
        device_->SetScript([this](int) { return next_(); });
    }
    void TearDown() override {
        luma::langmon::FreeAllJobs(&port_);
        port_.lower.pfnClosePort(port_.lowerPort);
        CloseHandle(port_.statusDone.load());
        MonitorFixture::TearDown();
    }

    // Replies: the first is waiting before the poll, the others answer the
    // poll's own requests in turn.
    void Replies(std::vector<Bytes> replies) {
        // The queue is shared with the lambda because it has to outlive this call and keep its
        // position between requests. The list must hold at least one reply, since front() is taken
        // unconditionally. With {a, b}, a is waiting, b answers the first request, and later
        // requests get no answer.
        auto queue = std::make_shared<std::deque<Bytes>>(replies.begin(), replies.end());
        device_->QueueReply(queue->front());
        queue->pop_front();
        next_ = [queue]() -> std::optional<Bytes> {
            if (queue->empty()) return std::nullopt;
            Bytes r = queue->front();
            queue->pop_front();
            return r;
        };
    }
    void AlternatingReplies(Bytes a, Bytes b) {
        device_->QueueReply(a);
        auto n = std::make_shared<int>(0);
        // The counter is raised before the test, so the first request gets b and the second a.
        // With the queued a in front, the poll reads a, b, a, b without end.
        next_ = [=]() -> std::optional<Bytes> { return (++*n % 2) ? b : a; };
    }

    bool Poll() { return luma::langmon::PollStatus(&port_); }
    luma::langmon::LangJob* Job() { return port_.jobs; }
    std::vector<luma::spooler::PortStatusReport> Reports() { return PortLog(); }
    // Counts over all writes of the test, not since the last poll. A poll that sends no zero byte
    // therefore shows as an unchanged count.
    int ZeroBytesWritten() {
        int n = 0;
        for (const Bytes& w : device_->Writes()) n += (w.size() == 1 && w[0] == 0);
        return n;
    }

    std::u16string name_;
    luma::langmon::LangPort port_;
    DWORD jobId_ = 0;
    std::function<std::optional<Bytes>()> next_ = [] { return std::optional<Bytes>(); };
};

class LptPollTest : public PollTest {
  protected:
    std::u16string PortName() const override { return u"LPT1:"; }
};

struct StatusCase {
    std::uint8_t code[3];
    DWORD message;
    DWORD portStatus;
    luma::langmon::StatusEffect effect;
};

// Each status code the printer answers a poll with, under both reply headers:
// the port status the spooler is told, the printer message the monitor keeps,
// and whether the job takes the printer for ready or busy.
class StatusCodes : public LptPollTest,
                    public ::testing::WithParamInterface<std::tuple<StatusCase, std::uint8_t>> {};

TEST_P(StatusCodes, APolledStatusReachesThePortAndTheJob) {
    const auto& [c, header] = GetParam();
    const Bytes reply = Reply(c.code[0], c.code[1], c.code[2], header);
    Replies({reply, reply});
    Poll();
    EXPECT_EQ(port_.messageId.load(), c.message);
    EXPECT_EQ(port_.portStatus.load(), c.portStatus);
    const auto reports = Reports();
    if (c.portStatus == 0) {
        EXPECT_TRUE(reports.empty()) << "no change from a port without trouble";
    } else {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].status, c.portStatus);
    }
    EXPECT_EQ(Job()->flags.Has(luma::langmon::kJobPrinterReady), c.effect == E::Ready);
    EXPECT_EQ(Job()->flags.Has(luma::langmon::kJobPrinterBusy), c.effect == E::Busy);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StatusCodes,
    ::testing::Combine(::testing::Values(StatusCase{{0x00, 0x00, 0x00}, 2000, 0, E::Ready},
                                         StatusCase{{0x00, 0x50, 0x33}, 2000, 0, E::Ready},
                                         StatusCase{{0x00, 0x50, 0x34}, 2000, 0, E::Busy},
                                         StatusCase{{0x02, 0x90, 0x00}, 2004, 2, E::None},
                                         StatusCase{{0x02, 0x91, 0x01}, 2005, 6, E::None},
                                         StatusCase{{0x02, 0x91, 0x02}, 2006, 6, E::None},
                                         StatusCase{{0x02, 0x91, 0x03}, 2018, 6, E::None},
                                         StatusCase{{0x02, 0x91, 0x04}, 2007, 5, E::None},
                                         StatusCase{{0x02, 0x91, 0x05}, 2019, 6, E::None},
                                         StatusCase{{0x02, 0x92, 0x02}, 2008, 3, E::None},
                                         StatusCase{{0x02, 0x92, 0x09}, 2009, 5, E::None},
                                         StatusCase{{0x02, 0x93, 0x01}, 2010, 11, E::None},
                                         StatusCase{{0x02, 0x95, 0x01}, 2011, 7, E::None},
                                         StatusCase{{0x04, 0x08, 0x00}, 2012, 11, E::None},
                                         StatusCase{{0x04, 0x15, 0x01}, 2013, 11, E::None},
                                         StatusCase{{0x0B, 0x94, 0x02}, 2014, 11, E::None}),
                       ::testing::Values(std::uint8_t{0x00}, std::uint8_t{0x02})));

// The first reply is already waiting and the second answers the poll's request; the two agree, so
// code 02 92 02 is accepted with message 2008 and port status 3.
TEST_F(LptPollTest, PaperEmptyTwiceGivesItsMessageAndOneReport) {
    Replies({Reply(0x02, 0x92, 0x02), Reply(0x02, 0x92, 0x02)});
    EXPECT_TRUE(Poll());
    EXPECT_EQ(port_.messageId.load(), 2008u);
    EXPECT_EQ(port_.portStatus.load(), 3u);
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, 3u);
    EXPECT_EQ(reports[0].severity, 1u);
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobStatusKnown));
    EXPECT_FALSE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
    // Neither ready nor busy on LPT: one zero byte goes to the printer.
    EXPECT_EQ(ZeroBytesWritten(), 1);
    EXPECT_EQ(WaitForSingleObject(port_.statusDone.load(), 0), WAIT_OBJECT_0);

    // The same status again is not reported again.
    Replies({Reply(0x02, 0x92, 0x02), Reply(0x02, 0x92, 0x02)});
    EXPECT_TRUE(Poll());
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(LptPollTest, ReadyAfterPaperOutReportsStatusZeroWithSeverityOne) {
    Replies({Reply(0x02, 0x92, 0x02), Reply(0x02, 0x92, 0x02)});
    ASSERT_TRUE(Poll());
    // Ready arrives here with the other accepted header value. The port status goes from 3 back to
    // 0, and that change is what makes the second report, even though 0 means no error.
    Replies({Reply(0x00, 0x00, 0x00, 0x02), Reply(0x00, 0x00, 0x00, 0x02)});
    EXPECT_TRUE(Poll());
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
    EXPECT_EQ(port_.messageId.load(), 2000u);
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].status, 0u);
    EXPECT_EQ(reports[1].severity, 1u);
    // Ready: no zero byte this time.
    EXPECT_EQ(ZeroBytesWritten(), 1);
}

TEST_F(LptPollTest, AlternatingRepliesEndAfterAHundredRecognisedReplies) {
    AlternatingReplies(Reply(0x02, 0x92, 0x02), Reply(0x00, 0x00, 0x00));
    std::uint64_t start = Now();
    EXPECT_FALSE(Poll());
    // 100 replies read, 99 turns of 500 ms between them.
    EXPECT_EQ(device_->Requests(), 100);
    // That is 49900 ms: 99 full turns and 400 ms of the hundredth, where the limit takes effect.
    // The count of 100 replies ends the poll long before 200 turns or 90 seconds.
    EXPECT_EQ(Now() - start, 99u * 500 + 400);
    // Each reply was recognised, but none was accepted.
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobStatusKnown));
    EXPECT_FALSE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(port_.messageId.load(), 2000u);
}

TEST_F(LptPollTest, UnrecognisedRepliesOnLptEndAfterNinetySeconds) {
    // Both arguments are the same here; the helper only serves as an endless supply of a code that
    // is not in the table.
    AlternatingReplies(Reply(0x02, 0x92, 0x07), Reply(0x02, 0x92, 0x07));
    std::uint64_t start = Now();
    EXPECT_FALSE(Poll());
    // Turns of 500 ms: the first turn past 90 s ends the poll.
    EXPECT_EQ(Now() - start, 181u * 500 - 100);
    EXPECT_EQ(device_->Requests(), 181);
    EXPECT_TRUE(Reports().empty());
}

// The unknown code is skipped without replacing the remembered reply, so the third reply is
// compared with the first. Two requests fetch the second and third replies.
TEST_F(LptPollTest, UnrecognisedReplyBetweenTwoEqualOnesDoesNotBreakThePair) {
    Replies({Reply(0x02, 0x92, 0x02), Reply(0x02, 0x92, 0x07), Reply(0x02, 0x92, 0x02)});
    EXPECT_TRUE(Poll());
    EXPECT_EQ(port_.messageId.load(), 2008u);
    EXPECT_EQ(device_->Requests(), 2);
}

// Unlike on LPT, one unknown code is enough on USB: the poll returns false without any time
// passing, yet still sets and reports port status 11.
TEST_F(PollTest, UnrecognisedReplyOnUsbReportsWarmingUpAtOnce) {
    Replies({Reply(0x02, 0x92, 0x07)});
    std::uint64_t start = Now();
    EXPECT_FALSE(Poll());
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(port_.portStatus.load(), 11u);
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, 11u);
    EXPECT_EQ(reports[0].severity, 1u);
}

TEST_F(PollTest, BusyTwiceSetsPrinterBusyWithPortStatusZero) {
    Replies({Reply(0x00, 0x50, 0x34), Reply(0x00, 0x50, 0x34)});
    EXPECT_TRUE(Poll());
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobPrinterBusy));
    EXPECT_FALSE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
    EXPECT_EQ(port_.portStatus.load(), 0u);
    // Busy has port status 0, the same as before the poll, so nothing is reported and only the
    // job's flag shows it.
    EXPECT_TRUE(Reports().empty());
    // A later ready status clears busy.
    Replies({ReadyReply(), ReadyReply()});
    EXPECT_TRUE(Poll());
    EXPECT_FALSE(Job()->flags.Has(luma::langmon::kJobPrinterBusy));
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
}

TEST_F(PollTest, ZeroByteReplyEndsThePollAtOnceWithoutStatus) {
    // An empty reply is a read that succeeds with no bytes, which differs from having no reply at
    // all. The flag is set beforehand so that the test can see the poll clear it.
    Replies({Bytes{}});
    Job()->flags.Set(luma::langmon::kJobStatusKnown);
    std::uint64_t start = Now();
    EXPECT_FALSE(Poll());
    EXPECT_EQ(Now(), start);
    EXPECT_EQ(device_->Requests(), 0);
    EXPECT_FALSE(Job()->flags.Has(luma::langmon::kJobStatusKnown));
    // The event must be signalled on this early way out too, or anything waiting for the poll to
    // finish would go on waiting.
    EXPECT_EQ(WaitForSingleObject(port_.statusDone.load(), 0), WAIT_OBJECT_0);
}

TEST_F(PollTest, NoZeroByteOnUsb) {
    Replies({Reply(0x02, 0x92, 0x02), Reply(0x02, 0x92, 0x02)});
    EXPECT_TRUE(Poll());
    EXPECT_EQ(ZeroBytesWritten(), 0);
}

TEST_F(PollTest, OnlyTwoEqualRepliesInARowAreAccepted) {
    // Paper empty, ready, ready: the first pair disagrees, the second agrees.
    Replies({Reply(0x02, 0x92, 0x02), ReadyReply(), ReadyReply()});
    EXPECT_TRUE(Poll());
    EXPECT_EQ(device_->Requests(), 2);
    EXPECT_TRUE(Job()->flags.Has(luma::langmon::kJobPrinterReady));
    // Paper empty was read once but never accepted, so the port status did not change and there is
    // nothing to report.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(PollTest, EndJobsWithTheMiddleJobEndsItAndTheOlderOnes) {
    // Jobs newest first: first, second, third (the fixture's job is the oldest).
    luma::langmon::FreeAllJobs(&port_);
    DWORD third = NewSpoolerJob(), second = NewSpoolerJob(), first = NewSpoolerJob();
    // LinkJob puts each job at the head of the list, so linking the oldest first gives the order
    // first, second, third.
    for (DWORD id : {third, second, first}) {
        luma::langmon::LangJob* job = luma::langmon::CreateJob(kPrinterName);
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &job->printer, nullptr));
        job->jobId = id;
        luma::langmon::LinkJob(&port_, job);
    }
    // Ends the job with this id and those behind it in the list. The newer job in front must stay
    // linked and get no control call, as it may still be printing.
    luma::langmon::EndJobs(&port_, second);
    EXPECT_EQ(JobControl(first), std::vector<DWORD>{});
    EXPECT_EQ(JobControl(second), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_EQ(JobControl(third), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    ASSERT_NE(port_.jobs, nullptr);
    EXPECT_EQ(port_.jobs->jobId, first);
    EXPECT_EQ(port_.jobs->next, nullptr);

    luma::langmon::EndJobs(&port_, luma::langmon::kEveryJob);
    EXPECT_EQ(JobControl(first), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_EQ(port_.jobs, nullptr);
}

}  // namespace
