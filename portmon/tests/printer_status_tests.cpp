/*
 * Runs print jobs against the fake device and checks what the person and the spooler get when the
 * printer is busy, reports a sense code, fails a command or is gone. A test sets the device's
 * answers through its busy counter or its onCommand hook, queues the answers to the message boxes,
 * opens the port and delivers a stream. It then compares the boxes shown, the ticks at which they
 * came, the number of commands sent and the job's control commands. Waits run on the virtual
 * clock, so minutes of polling can be checked to the millisecond. Registry settings are written
 * before Open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "job_fixture.h"
#include "platform/clock.h"
#include "platform/language.h"
#include "portmon/bounds.h"
#include "portmon/printer_messages.h"
#include "portmon/printer_wait.h"

namespace luma::portmon::testing {
namespace {

class PrinterStatusTest : public JobTest {
  protected:
    // TEST UNIT READY answers CHECK CONDITION with this sense code `times` times.
    void SenseOnReadyCheck(std::uint16_t senseCode, int times) {
        // The count is a member because the hook goes on using it after this function has
        // returned. A settled check sends TEST UNIT READY twice, so one failing check takes a
        // count of 2.
        remaining = times;
        device->onCommand = [this, senseCode](
                                const RecordedCommand& c,
                                std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
            // Every other opcode, and the ready check once the count is used up, gets the fake's
            // normal answer.
            if (c.Opcode() == 0x00 && remaining > 0) {
                --remaining;
                return FakeScsiDevice::Check(2, senseCode);
            }
            return std::nullopt;
        };
    }
    // A whole job: header, one window of 8 by 2, end of page, print. The closing 0x00 makes the
    // parser poll the printer once more; the tests that send this byte alone rely on the same
    // effect.
    std::vector<std::uint8_t> Stream() {
        JobStream s;
        s.Header(HeaderRecord{}).Window(1, 0, 0, 8, 2).EndOfPage().Print().Raw({0x00});
        return s.Bytes();
    }
    int remaining = 0;
};

// Expiry needs more than the full period: 180000 ms is still in time, 180001 is not. Across the
// wrap, 500 - 0xFFFFFF00 gives 756 ms elapsed. The last case needs arithmetic wider than 32 bits:
// 0xFFFFFFFF seconds times 1000 would wrap to 4294966296 ms, less than the elapsed 4294967295, and
// so count as expired.
TEST(TimeOut, ComparesElapsedTimeAcrossTheWrap) {
    EXPECT_FALSE(TimeOutExpired(1000, 1000, 180));
    EXPECT_FALSE(TimeOutExpired(181000, 1000, 180));
    EXPECT_TRUE(TimeOutExpired(181001, 1000, 180));
    // Started just before the 32-bit tick wraps: not expired right after it.
    EXPECT_FALSE(TimeOutExpired(500, 0xFFFFFF00u, 180));
    // The tick is 179745 and the start lies 256 ms before the wrap, so 180001 ms have passed, one
    // more than the period.
    EXPECT_TRUE(TimeOutExpired(180000u - 0x100u + 1u, 0xFFFFFF00u, 180));
    // A huge setting does not overflow into a short one.
    EXPECT_FALSE(TimeOutExpired(0xFFFFFFFFu, 0, 0xFFFFFFFFu));
}

struct SenseCase {
    std::uint16_t code;
    const char16_t* shown;
};

// Joins the job fixture with the table of sense codes, so each code runs as a test of its own with
// a fresh port and device.
class SenseMessages : public PrinterStatusTest, public ::testing::WithParamInterface<SenseCase> {};

// What the person sees when the printer answers the ready check with a sense
// code: every range's first and last code, and codes of no range.
TEST_P(SenseMessages, EachSenseCodeShowsItsMessageWithRetryAndCancel) {
    // A count of 1 << 30 stands for a condition that never clears; only the Cancel below ends the
    // job.
    SenseOnReadyCheck(GetParam().code, 1 << 30);
    Open();
    responder->Push(IDCANCEL);
    EXPECT_FALSE(Deliver(Stream()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, GetParam().shown);
    EXPECT_EQ(Shown()[0].style, 0x12035u) << "task-modal, in front, exclamation, Retry and Cancel";
}

constexpr char16_t kSomethingWrong[] = u"Something is wrong with the printer.";
// Codes just outside a range, such as 0x9106 and 0x9208, must fall back to the general text.
// 0x9301 is absent because it shows no message at all;
// HighTemperatureReturnsEarlyAndTheJobGoesOnWhenReady covers it.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SenseMessages,
    ::testing::Values(SenseCase{0x9000, u"Paper Jam."}, SenseCase{0x9003, u"Paper Jam."},
                      SenseCase{0x9004, u"Ink sheet Jam."},
                      SenseCase{0x9101, u"Ink sheet cartridge is not correctly installed."},
                      SenseCase{0x9102, u"Ink sheet is exhausted."},
                      SenseCase{0x9103, u"The inksheet information is undetectable."},
                      SenseCase{0x9104, u"Ink sheet and paper type do not match."},
                      SenseCase{0x9105, u"The inksheet is not standard."},
                      SenseCase{0x9201, u"Paper cartridge is not correctly installed."},
                      SenseCase{0x9202, u"Paper empty."},
                      SenseCase{0x9203, u"Specified paper type is not available."},
                      SenseCase{0x9204, u"Specified paper type is not available."},
                      SenseCase{0x9205, u"Paper tray is not correctly installed."},
                      SenseCase{0x9206, u"Paper tray is not correctly installed."},
                      SenseCase{0x9207, u"OHP paper is set wrong side up."},
                      SenseCase{0x9302, u"DEW: Humidity too high."},
                      SenseCase{0x9501, u"Door is opened."}, SenseCase{0x9208, kSomethingWrong},
                      SenseCase{0x2900, kSomethingWrong}, SenseCase{0x9106, kSomethingWrong},
                      SenseCase{0xFFFF, kSomethingWrong}),
    [](const auto& info) {
        // Room for "x9000" and its terminator. GoogleTest wants unique names of letters, digits
        // and underscores, which the hexadecimal code gives.
        char name[8];
        std::snprintf(name, sizeof name, "x%04X", info.param.code);
        return std::string(name);
    });

TEST_F(PrinterStatusTest, BusyPrinterIsPolledSilentlyUntilTheTimeOutThenRetryStartsANewPeriod) {
    device->busyModeSenses = 1 << 30;
    Open();
    const std::uint64_t start = clock::Clock::Instance().Now();
    responder->Push(IDRETRY);
    responder->Push(IDCANCEL);
    EXPECT_FALSE(Deliver(Stream()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, u"Printer is not connected.");
        EXPECT_EQ(box.style, 0x12035u);
        EXPECT_EQ(box.owner, nullptr);
    }
    // Polls every 2 s (each a settled page read of 50 ms); the first after
    // 180 s is at 182 s; Retry at 182.05 s starts the next period.
    EXPECT_EQ(shown[0].tick - start, 182000u + 50u);
    EXPECT_EQ(shown[1].tick - start, 364000u + 50u);
    // One poll at 0 s and then one every 2 s up to 364 s make 183 polls, and each settled read
    // sends MODE SENSE twice, 366 commands in all.
    EXPECT_EQ(device->Count(0x1A), 2u * 183u);
    // The job never got past the wait, so no mode page was sent.
    EXPECT_EQ(device->Count(0x15), 0u);
    // Two boxes but a single cancel: Retry sends the spooler nothing.
    EXPECT_EQ(Job()->controlCommands, std::vector<DWORD>{JOB_CONTROL_CANCEL});
    EXPECT_TRUE(Job()->cancelled);
}

TEST_F(PrinterStatusTest, WithTheTimeOutOffABusyPrinterIsWaitedForWithoutEnd) {
    registry::Registry::Instance().SetDword(PortKey(kPort), u"EnableTimeOut", 0);
    device->busyModeSenses = 2 * 1000;  // a thousand polls, over half an hour
    Open();
    const std::uint64_t start = clock::Clock::Instance().Now();
    ASSERT_TRUE(Deliver(Stream()));
    EXPECT_TRUE(Shown().empty());
    // A thousand polls 2 s apart take 2,000,000 ms; one interval is allowed off, since the wait
    // can end with the last poll.
    EXPECT_GE(clock::Clock::Instance().Now() - start, 1000u * 2000u - 2000u);
    EXPECT_EQ(device->Count(0x10), 1u);
}

// More than 5000 ms must pass, and polls come every 2 s, so the one at 6 s is the first to expire;
// its settled read adds 50 ms.
TEST_F(PrinterStatusTest, ShortTimeOutFromTheRegistry) {
    registry::Registry::Instance().SetDword(PortKey(kPort), u"TimeOutSec", 5);
    device->busyModeSenses = 1 << 30;
    Open();
    const std::uint64_t start = clock::Clock::Instance().Now();
    EXPECT_FALSE(Deliver(Stream()));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].tick - start, 6000u + 50u);
}

TEST_F(PrinterStatusTest, TimeOutSurvivesTheTickWrap) {
    // The clock starts 10 s before the 32-bit tick wraps and the printer is busy for 60 s, so most
    // of the wait lies beyond the wrap. That is well within 180 s, so a message here would mean
    // that the elapsed time was miscounted.
    clock::Clock::Instance().UseVirtualClock(0xFFFFFFFFull - 10000);
    device->busyModeSenses = 2 * 30;  // sixty seconds of busy across the wrap
    Open();
    ASSERT_TRUE(Deliver(Stream()));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(device->Count(0x10), 1u);
}

TEST_F(PrinterStatusTest, HighTemperatureReturnsEarlyAndTheJobGoesOnWhenReady) {
    SenseOnReadyCheck(0x9301, 2);  // one settled check
    Open();
    const std::vector<std::uint8_t> stream = Stream();
    // The 99 shows that WritePort itself set the count to 0.
    DWORD written = 99;
    ASSERT_TRUE(WritePort(port, const_cast<std::uint8_t*>(stream.data()),
                          static_cast<DWORD>(stream.size()), &written));
    // Success with nothing written tells the caller to offer the same bytes again, which the
    // Deliver below does once the printer has cooled.
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(device->Count(0x15), 0u);
    ASSERT_TRUE(Deliver(stream));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(device->Count(0x10), 1u);
}

TEST_F(PrinterStatusTest, SenseCodeZeroIsCheckedAgainAtOnceWithoutAMessage) {
    // Six answers make three settled checks of two commands each.
    SenseOnReadyCheck(0x0000, 6);
    Open();
    const std::uint64_t start = clock::Clock::Instance().Now();
    JobStream s;
    s.Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    EXPECT_TRUE(Shown().empty());
    // Three settled checks with sense code 0, then a good one: no 2-second waits.
    EXPECT_LT(clock::Clock::Instance().Now() - start, 2000u);
    EXPECT_EQ(remaining, 0);
}

// Sense code 0 is checked again without a pause, so a device that keeps answering it would loop
// forever if the repeats had no limit. Past the limit the job fails with a message.
TEST_F(PrinterStatusTest, SenseCodeZeroForeverEndsAsAFailure) {
    SenseOnReadyCheck(0x0000, 1 << 30);
    Open();
    JobStream s;
    s.Raw({0x00});
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Parameter's value is invalid.");
}

TEST_F(PrinterStatusTest, PaperEmptyIsShownAndRetryGoesOn) {
    Open();
    // Mid-job: the ready check after the page's bands finds no paper.
    JobStream first;
    first.Header(HeaderRecord{}).Window(1, 0, 0, 8, 2).EndOfPage();
    ASSERT_TRUE(Deliver(first.Bytes()));
    // Set only now, so the page's bands went through undisturbed. The two answers fail one settled
    // check, and the check after Retry finds the printer ready.
    SenseOnReadyCheck(0x9202, 2);
    responder->Push(IDRETRY);
    JobStream rest;
    rest.Raw({0x00}).Print().Raw({0x00});
    ASSERT_TRUE(Deliver(rest.Bytes()));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Paper empty.");
    EXPECT_EQ(Shown()[0].style, 0x12035u);
    EXPECT_EQ(device->Count(0x10), 1u);
}

TEST_F(PrinterStatusTest, PaperEmptyAnsweredCancelCancelsTheJob) {
    Open();
    SenseOnReadyCheck(0x9202, 1 << 30);
    responder->Push(IDCANCEL);
    EXPECT_FALSE(Deliver(Stream()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    // Cancel at the ready check stops the job before any of the page's later commands: neither
    // 0xC0 nor START PRINT reaches the device.
    EXPECT_EQ(device->Count(0xC0), 0u);
    EXPECT_EQ(device->Count(0x10), 0u);
    EXPECT_TRUE(Job()->cancelled);
}

TEST_F(PrinterStatusTest, JapaneseMessages) {
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    Open();
    SenseOnReadyCheck(0x9202, 1 << 30);
    EXPECT_FALSE(Deliver(Stream()));
    // Set back before the assertions, since a failing ASSERT leaves the test at once and would
    // carry Japanese texts into the tests after it.
    LumaSetUiLanguage(0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"用紙がありません。");
}

TEST_F(PrinterStatusTest, PrinterGoneBeforeTheJobShowsNotConnectedWithOkAndCancels) {
    // Detached before Open, so the port finds no device at all, unlike a busy printer that still
    // answers.
    devices::DetachAllScsiDevices();
    Open();
    responder->Push(IDOK);
    EXPECT_FALSE(Deliver(Stream()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Printer is not connected.");
    // 0x12030 is the usual 0x12035 without Retry and Cancel: only OK is offered, and the job is
    // cancelled after it.
    EXPECT_EQ(Shown()[0].style, 0x12030u);
    EXPECT_EQ(Job()->controlCommands, std::vector<DWORD>{JOB_CONTROL_CANCEL});
}

// Here the printer passes its ready checks and turns busy only at the print command, so the wait
// tested is the one around START PRINT, not the polling of the mode page.
class BusyAtPrintTest : public PrinterStatusTest {
  protected:
    // START PRINT answers BUSY `times` times, then GOOD.
    void BusyAtPrint(int times) {
        busy = times;
        device->onCommand = [this](const RecordedCommand& c,
                                   std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
            // Only START PRINT is answered with BUSY; once the count is used up it succeeds like
            // the other commands.
            if (c.Opcode() != 0x10 || busy <= 0) return std::nullopt;
            --busy;
            devices::ScsiOutcome outcome;
            outcome.scsiStatus = devices::kScsiStatusBusy;
            return outcome;
        };
    }
    std::uint64_t Now() const { return clock::Clock::Instance().Now(); }
    int busy = 0;
};

TEST_F(BusyAtPrintTest, PrinterBusyForAWhileAtThePrintCommandPrintsWithoutAMessage) {
    Open();
    BusyAtPrint(300);
    JobStream s;
    s.Print().Raw({0x00});
    const std::uint64_t start = Now();
    ASSERT_TRUE(Deliver(s.Bytes()));
    EXPECT_TRUE(Shown().empty());
    // 300 busy answers and the one that succeeds.
    EXPECT_EQ(device->Count(0x10), 301u);
    // Paced: each busy answer waits before the next attempt.
    EXPECT_GE(Now() - start, 300u * kPrintBusyPauseMs);
    EXPECT_TRUE(Job()->controlCommands.empty());
}

TEST_F(BusyAtPrintTest, BusyBeyondTheTimeOutAsksRetryOrCancelAndRetryStartsANewPeriod) {
    Open();
    BusyAtPrint(1 << 30);
    JobStream s;
    s.Print().Raw({0x00});
    responder->Push(IDRETRY);
    responder->Push(IDCANCEL);
    const std::uint64_t start = Now();
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, u"Printer is not connected.");
        EXPECT_EQ(box.style, 0x12035u) << "Retry and Cancel";
    }
    EXPECT_GE(shown[0].tick - start, 180000u);
    // The time-out is noticed at an attempt, so the box may come late by the pause between
    // attempts; two pauses are allowed.
    EXPECT_LT(shown[0].tick - start, 180000u + 2 * kPrintBusyPauseMs);
    EXPECT_GE(shown[1].tick - shown[0].tick, 180000u);
    // An upper limit for both periods together, which fails if the attempts stop pausing and
    // hammer the printer.
    EXPECT_LE(device->Count(0x10), 2u * (180000u / kPrintBusyPauseMs + 2));
    EXPECT_EQ(Job()->controlCommands, std::vector<DWORD>{JOB_CONTROL_CANCEL});
}

TEST_F(BusyAtPrintTest, TheBusyWaitFollowsThePortsTimeOut) {
    // With 5 seconds in the registry the box must come after 5 s, not 180, so this wait reads the
    // same setting as the busy polling.
    registry::Registry::Instance().SetDword(PortKey(kPort), u"TimeOutSec", 5);
    Open();
    BusyAtPrint(1 << 30);
    JobStream s;
    s.Print().Raw({0x00});
    const std::uint64_t start = Now();
    EXPECT_FALSE(Deliver(s.Bytes()));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_GE(Shown()[0].tick - start, 5000u);
    EXPECT_LT(Shown()[0].tick - start, 5000u + 2 * kPrintBusyPauseMs);
}

// A platform failure other than not-ready is final: MODE SELECT goes out once, the message is
// shown, and the write ends with ERROR_CAN_NOT_COMPLETE, not with the error of a cancelled job.
TEST_F(PrinterStatusTest, ModePageThatFailsIsShownAndEndsTheJob) {
    Open();
    device->onCommand = [](const RecordedCommand& c,
                           std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        if (c.Opcode() != 0x15) return std::nullopt;
        devices::ScsiOutcome outcome;
        outcome.platformError = ERROR_GEN_FAILURE;
        return outcome;
    };
    JobStream s;
    s.Header(HeaderRecord{}).Raw({0x00});
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(lastError, ERROR_CAN_NOT_COMPLETE);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Parameter's value is invalid.");
    EXPECT_EQ(device->Count(0x15), 1u);
}

TEST_F(PrinterStatusTest, EndOfSetupNeverAcceptedIsBoundedAndFails) {
    Open();
    device->onCommand = [](const RecordedCommand& c,
                           std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        if (c.Opcode() != 0x19) return std::nullopt;
        devices::ScsiOutcome outcome;
        // Not-ready is worth another try, unlike the general failure in the test above, so the
        // command is repeated, but only kCommandAttempts times.
        outcome.platformError = ERROR_NOT_READY;
        return outcome;
    };
    JobStream s;
    s.Header(HeaderRecord{}).Raw({0x00});
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(device->Count(0x19), static_cast<std::size_t>(kCommandAttempts));
    EXPECT_EQ(device->Count(0x11), 0u);
    ASSERT_EQ(Shown().size(), 1u);
}

}  // namespace
}  // namespace luma::portmon::testing
