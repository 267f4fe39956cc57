/*
 * Drives the simulated SCSI printer with command blocks, as a host would, and checks status, sense
 * data, the settings of the printed sheet and the trace. A page goes through a fixed order: MODE
 * SELECT pages, the end of setup, plane selection with image writes, then the print command.
 * Helpers bring a small sheet to the end of setup, so that a test can vary one step. The fault
 * tests put a scenario into the printer and count exactly which commands fail and when the printer
 * recovers.
 */
#include "sim/scsi_printer.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "job_fixtures.h"
#include "platform/error.h"
#include "sim/bytes.h"

namespace luma::sim {
namespace {

using devices::ScsiDataDirection;
using testing::Command;
using testing::JobSettings;
using testing::TestUnitReady;

constexpr std::uint8_t kGood = devices::kScsiStatusGood;
constexpr std::uint8_t kCheck = devices::kScsiStatusCheckCondition;

// All other members keep their defaults. As the tests below show, a fault made this way strikes
// once, unless the test sets a duration.
ScsiFault Fault(ScsiFaultKind kind) {
    ScsiFault f;
    f.kind = kind;
    return f;
}

// The sense key is not set here. For 0x9202 the printer then answers with key 2, as the paper test
// below checks.
ScsiFault SenseFault(std::uint16_t code) {
    ScsiFault f = Fault(ScsiFaultKind::Sense);
    f.senseCode = code;
    return f;
}

// Members not set here keep the fixture's defaults; the margin cut of 1 expected in a later test
// comes from there.
JobSettings SmallPage() {
    JobSettings s;
    s.headDots = 64;
    s.feedDots = 32;
    return s;
}

// Page setup of a 64 × 32 sheet, up to and including the end of setup.
void SetUp64x32(ScsiPrinter& printer) {
    // A failed ASSERT leaves just this helper, and the calling test carries on. ASSERT macros also
    // need a function that returns void.
    const JobSettings s = SmallPage();
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage20(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage21(s)).outcome.scsiStatus, kGood);
    // Opcode 0x19 ends the setup. Before it, image writes and the print command are refused with
    // sense 0x2C00.
    ASSERT_EQ(Command(printer, {0x19, 0, 0, 0, 0, 0}, ScsiDataDirection::None).outcome.scsiStatus,
              kGood);
}

testing::ScsiReply StartPrint(ScsiPrinter& printer) {
    return Command(printer, {0x10, 0, 0, 0, 0, 0}, ScsiDataDirection::None);
}

TEST(ScsiPrinterTest, InquiryGivesTheIdentityTheMonitorLooksFor) {
    ScsiPrinter printer;
    const auto reply = testing::Inquiry(printer);
    ASSERT_EQ(reply.outcome.scsiStatus, kGood);
    EXPECT_EQ(reply.outcome.bytesTransferred, 36u);
    // Vendor and product sit side by side in bytes 8 to 31 of the reply.
    EXPECT_EQ(std::string(reply.data.begin() + 8, reply.data.begin() + 32),
              "VELDR   LUMETRA         ");
    // This byte counts what follows it: 36 bytes in total less the first 5 gives 31.
    EXPECT_EQ(reply.data[4], 31);  // additional length
}

TEST(ScsiPrinterTest, InquiryHonoursTheAllocationLength) {
    ScsiPrinter printer;
    // The filler makes untouched bytes visible. The buffer could take all 36 bytes, so it is the
    // 16 in the command block that must limit the copy, and byte 16 keeps its 0xEE.
    std::vector<std::uint8_t> buffer(36, 0xEE);
    const auto outcome = printer.Execute(std::vector<std::uint8_t>{0x12, 0, 0, 0, 16, 0},
                                         ScsiDataDirection::In, buffer);
    EXPECT_EQ(outcome.bytesTransferred, 16u);
    EXPECT_EQ(std::string(buffer.begin() + 8, buffer.begin() + 16), "VELDR   ");
    EXPECT_EQ(buffer[16], 0xEE);
}

// A command with no data buffer at all (an empty span has no address): the
// reply is empty, and no copy touches the missing buffer.
TEST(ScsiPrinterTest, RepliesIntoNoBufferTransferNothing) {
    ScsiPrinter printer;
    // Both commands are tried with a wanted length and with length zero. The transfer is limited
    // by the buffer too, so asking for 36 or 48 bytes still moves none and is no error.
    const std::vector<std::vector<std::uint8_t>> cdbs = {{0x12, 0, 0, 0, 36, 0},
                                                         {0x12, 0, 0, 0, 0, 0},
                                                         {0x1A, 0x08, 0x20, 0, 48, 0},
                                                         {0x1A, 0x08, 0x20, 0, 0, 0}};
    for (const auto& cdb : cdbs) {
        SCOPED_TRACE(cdb[0]);
        const auto outcome = printer.Execute(cdb, ScsiDataDirection::In, std::span<std::uint8_t>());
        EXPECT_EQ(outcome.scsiStatus, kGood);
        EXPECT_EQ(outcome.bytesTransferred, 0u);
    }
}

TEST(ScsiPrinterTest, AnotherProductAnswersWithItsOwnPaddedName) {
    ScsiScenario scenario;
    // The name is padded by hand because this scenario is filled in directly and does not pass
    // through the JSON parser, which would pad it.
    scenario.product = "LUMETRA-S       ";
    ScsiPrinter printer(scenario);
    const auto reply = testing::Inquiry(printer);
    EXPECT_EQ(std::string(reply.data.begin() + 16, reply.data.begin() + 32), "LUMETRA-S       ");
}

TEST(ScsiPrinterTest, ModeSensePage20CarriesFreeMemoryBigEndian) {
    ScsiScenario scenario;
    scenario.freeMemory = 4320000;  // 1800 × 2400 dots
    ScsiPrinter printer(scenario);
    const auto reply = testing::ModeSense20(printer);
    ASSERT_EQ(reply.outcome.scsiStatus, kGood);
    EXPECT_EQ(reply.data[0], 0x20);
    // 0x2E is 46, the number of bytes after this one, so the page is 48 bytes long.
    EXPECT_EQ(reply.data[1], 0x2E);
    // 4320000 is 0x41EB00, stored in bytes 8 to 11 with the highest byte first.
    EXPECT_EQ(ToHex(std::span(reply.data).subspan(8, 4)), "0041eb00");
    // Bit 0x08 of the last byte is the busy bit that a host polls after printing.
    EXPECT_EQ(reply.data[47] & 0x08, 0);
}

TEST(ScsiPrinterTest, BusyBitStaysForTheScenariosPollsAfterAPrint) {
    ScsiScenario scenario;
    scenario.busyPollsAfterPrint = 3;
    ScsiPrinter printer(scenario);
    SetUp64x32(printer);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    // Each MODE SENSE uses up one poll, so the first three show the bit and the fourth finds it
    // cleared.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(testing::ModeSense20(printer).data[47] & 0x08, 0x08) << poll;
    EXPECT_EQ(testing::ModeSense20(printer).data[47] & 0x08, 0);
}

TEST(ScsiPrinterTest, PrintWhileStillPrintingAnswersBusyStatus) {
    ScsiScenario scenario;
    scenario.busyPollsAfterPrint = 1;
    ScsiPrinter printer(scenario);
    SetUp64x32(printer);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    // Setting up the next page is accepted during printing and does not use up the busy poll. The
    // first print command then does so with its busy status, and the second one prints. The
    // refused command is not counted, which leaves two prints.
    SetUp64x32(printer);
    EXPECT_EQ(StartPrint(printer).outcome.scsiStatus, devices::kScsiStatusBusy);
    EXPECT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    EXPECT_EQ(printer.Output().Prints(), 2u);
}

TEST(ScsiPrinterTest, BusyFaultSetsTheBitForNPolls) {
    ScsiScenario scenario;
    ScsiFault busy = Fault(ScsiFaultKind::Busy);
    busy.duration.count = 2;
    scenario.faults = {busy};
    ScsiPrinter printer(scenario);
    // The bit is set without any print having happened. Only the page shows it: the commands
    // themselves succeed, unlike with the busy status fault further down.
    EXPECT_EQ(testing::ModeSense20(printer).data[47], 0x08);
    EXPECT_EQ(testing::ModeSense20(printer).data[47], 0x08);
    EXPECT_EQ(testing::ModeSense20(printer).data[47], 0x00);
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
}

// Cut count 2 at 0x0123 and 0x0456, margin cut and printing mode not sent.
TEST(ScsiPrinterTest, Page21FieldMapSelectsOnlyTheMarkedFields) {
    ScsiPrinter printer;
    JobSettings s = SmallPage();
    s.cutCount = 2;
    s.cutPositions[0] = 0x0123;
    s.cutPositions[1] = 0x0456;
    s.marginCut = -1;
    s.printingMode = -1;
    const auto page = testing::ScsiSetupPage21(s);
    // Cut positions travel with their top bit set, so 0x0123 is sent as 81 23 and 0x0456 as 84 56.
    // The printer takes the bit off again, as the cuts checked below show.
    ASSERT_EQ(ToHex(std::span(page).subspan(30, 6)), "812384560000");
    // The map starts at byte 2 and has one bit for each byte of the page, highest bit first; a
    // field is marked at its first byte. Map byte 5 covers bytes 24 to 31, so 0x22 marks byte 26
    // (copies) and byte 30 (first cut). In map byte 6, 0xA0 marks bytes 32 and 34.
    ASSERT_EQ(page[5], 0x22);
    ASSERT_EQ(page[6], 0xA0);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage20(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(testing::ModeSelect(printer, page).outcome.scsiStatus, kGood);
    ASSERT_EQ(Command(printer, {0x19, 0, 0, 0, 0, 0}, ScsiDataDirection::None).outcome.scsiStatus,
              kGood);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    const PrintSettings printed = printer.Output().Sheets().back().settings;
    EXPECT_EQ(printed.cuts, (std::vector<std::uint16_t>{0x0123, 0x0456}));
    // A field that was not marked has no value at all, which is different from a value of zero.
    EXPECT_FALSE(printed.marginCut.has_value());
    EXPECT_FALSE(printed.printingMode.has_value());
    EXPECT_EQ(printed.copies, 1);
}

TEST(ScsiPrinterTest, ContinuousPrintAndALaterCopyCount) {
    ScsiPrinter printer;
    JobSettings s = SmallPage();
    s.continuousPrint = true;
    s.copies = 4;
    // Continuous printing has no field of its own: it is sent as 0xFF in the copies byte and
    // replaces the count of 4.
    ASSERT_EQ(testing::ScsiSetupPage21(s)[26], 0xFF);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage20(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage21(s)).outcome.scsiStatus, kGood);
    ASSERT_TRUE(printer.Pages().Field8(0x21, 26) == 0xFF);
    // This second page marks byte 26 alone, since 0x20 in map byte 5 is 24 + 2. All other bytes
    // are zero but unmarked, so the printer must ignore them and keep what the first page set.
    std::vector<std::uint8_t> copies(48, 0);
    copies[0] = 0x21;
    copies[1] = 0x2E;
    copies[5] = 0x20;
    copies[26] = 2;
    ASSERT_EQ(testing::ModeSelect(printer, copies).outcome.scsiStatus, kGood);
    ASSERT_EQ(Command(printer, {0x19, 0, 0, 0, 0, 0}, ScsiDataDirection::None).outcome.scsiStatus,
              kGood);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    const PrintSettings printed = printer.Output().Sheets().back().settings;
    EXPECT_EQ(printed.copies, 2);
    // A real copy count overwrites the 0xFF, and continuous printing ends with it.
    EXPECT_FALSE(printed.continuousPrint);
    // The margin cut (byte 47) kept its value from the setup page.
    EXPECT_EQ(printed.marginCut, 1);
    EXPECT_EQ(printer.Output().MediaUsed(), 2u);
}

struct BadPageCase {
    const char* name;
    std::uint8_t code;
    // These bits are added to a map that is otherwise valid, so they mark one field that the page
    // does not have.
    std::size_t mapByte;
    std::uint8_t mapBits;
    std::uint16_t sense;
};

class ScsiBadPageTest : public ::testing::TestWithParam<BadPageCase> {};

TEST_P(ScsiBadPageTest, IsRefusedWholeWithIllegalRequest) {
    const BadPageCase& c = GetParam();
    ScsiPrinter printer;
    std::vector<std::uint8_t> page(48, 0);
    page[0] = c.code;
    page[1] = 0x2E;
    // In map byte 3, which covers bytes 8 to 15, 0x0A marks bytes 12 and 14.
    page[3] = 0x0A;  // a valid head and feed on page 0x20, nonsense elsewhere
    page[12] = 0x01;
    // Examples: 0x04 in map byte 3 marks byte 13, in the middle of the head field, and 0x20 in map
    // byte 2 marks byte 2, which belongs to the map itself. The case of the unknown page adds no
    // bits; its page code alone is wrong.
    page[c.mapByte] |= c.mapBits;
    const auto reply = testing::ModeSelect(printer, page);
    ASSERT_EQ(reply.outcome.scsiStatus, kCheck);
    EXPECT_EQ(reply.SenseKey(), 5);
    EXPECT_EQ(reply.SenseCode(), c.sense);
    // The head at byte 12 was correctly marked and still must not be stored: a page is checked
    // completely before any field of it takes effect.
    EXPECT_FALSE(printer.Pages().Field16(0x20, 12).has_value());
}

INSTANTIATE_TEST_SUITE_P(Pages, ScsiBadPageTest,
                         ::testing::Values(BadPageCase{"FieldAtByte13", 0x20, 3, 0x04, 0x2600},
                                           BadPageCase{"UnknownPage23", 0x23, 3, 0x00, 0x2600},
                                           BadPageCase{"FieldAtByte2", 0x20, 2, 0x20, 0x2600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScsiPrinterTest, ShortParameterListIsALengthError) {
    ScsiPrinter printer;
    // The header announces 46 more bytes, but the list ends after 20 in total.
    std::vector<std::uint8_t> page(20, 0);
    page[0] = 0x20;
    page[1] = 0x2E;
    const auto reply = testing::ModeSelect(printer, page);
    ASSERT_EQ(reply.outcome.scsiStatus, kCheck);
    EXPECT_EQ(reply.SenseCode(), 0x1A00);
}

// x0 = 100, y0 = 0, x1 = 1900, y1 = 17: C0 00 00 64 07 08 00 00 00 11 00 00 with 30600 bytes.
TEST(ScsiPrinterTest, WriteImageExampleLandsInThePlaneOfThePlanePage) {
    ScsiPrinter printer;
    JobSettings s;
    s.headDots = 2000;
    s.feedDots = 20;
    // Page 0x20 alone is enough for a setup; page 0x21 is left out here.
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage20(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(Command(printer, {0x19, 0, 0, 0, 0, 0}, ScsiDataDirection::None).outcome.scsiStatus,
              kGood);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiPlanePage(2)).outcome.scsiStatus, kGood);
    // The window is 1800 dots wide and 17 lines high, and with one byte per dot that makes 30600
    // bytes. The pattern repeats every 251 bytes, which does not divide 1800, so neighbouring
    // lines differ and a wrong line length would show.
    std::vector<std::uint8_t> data(30600);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 251);
    const auto reply =
        Command(printer, {0xC0, 0x00, 0x00, 0x64, 0x07, 0x08, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00},
                ScsiDataDirection::Out, data);
    ASSERT_EQ(reply.outcome.scsiStatus, kGood);
    const Sheet sheet = printer.CurrentSheet();
    // Plane 2 is green. The first data byte is 0, so green drops to 0 while the other two channels
    // stay at the white of an empty sheet.
    EXPECT_EQ(sheet.At(100, 0), (Rgb{0xFF, 0, 0xFF}));
    // The end coordinates are exclusive, so (1899, 16) is the last dot written and takes the last
    // byte, index 30599.
    EXPECT_EQ(sheet.At(1899, 16).green, data[16 * 1800 + 1799]);
    // The dots just left of the window and just below it must still be white.
    EXPECT_EQ(sheet.At(99, 0), (Rgb{}));
    EXPECT_EQ(sheet.At(100, 17), (Rgb{}));
}

struct BadImageCase {
    const char* name;
    // When false, the image is sent to a printer that has seen no setup at all.
    bool setup;
    std::uint16_t x0, y0, x1, y1;
    std::size_t dataLength;
    std::uint16_t sense;
};

class ScsiBadImageTest : public ::testing::TestWithParam<BadImageCase> {};

// A refused window must not be written in part, so the sheet is compared with a blank one
// afterwards.
TEST_P(ScsiBadImageTest, IsRefusedAndLeavesTheSheetAlone) {
    const BadImageCase& c = GetParam();
    ScsiPrinter printer;
    if (c.setup) {
        SetUp64x32(printer);
        ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiPlanePage(1)).outcome.scsiStatus,
                  kGood);
    }
    const auto reply = testing::WriteImage(printer, c.x0, c.y0, c.x1, c.y1,
                                           std::vector<std::uint8_t>(c.dataLength, 7));
    ASSERT_EQ(reply.outcome.scsiStatus, kCheck);
    EXPECT_EQ(reply.SenseCode(), c.sense);
    if (c.setup) {
        EXPECT_TRUE(printer.CurrentSheet() == Sheet(64, 32));
    }
}

// Each case is wrong in one respect only. The windows past the head and past the feed carry the
// right amount of data (5 × 1 and 4 × 2 bytes), so it is the edge that refuses them: 65 is beyond
// 64 and 33 beyond 32. The last window fits but needs 16 bytes and gets 15.
INSTANTIATE_TEST_SUITE_P(
    Windows, ScsiBadImageTest,
    ::testing::Values(BadImageCase{"BeforeSetup", false, 0, 0, 4, 4, 16, 0x2C00},
                      BadImageCase{"PastTheHead", true, 60, 0, 65, 1, 5, 0x2400},
                      BadImageCase{"PastTheFeed", true, 0, 31, 4, 33, 8, 0x2400},
                      BadImageCase{"DataShorterThanWindow", true, 0, 0, 4, 4, 15, 0x2400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScsiPrinterTest, UnknownOpcodeAndPrintWithoutSetupAreRefused) {
    // The sense data belongs to the latest command: the print command reports the missing setup
    // and not the unknown opcode before it.
    ScsiPrinter printer;
    auto unknown = Command(printer, {0x55, 0, 0, 0, 0, 0}, ScsiDataDirection::None);
    EXPECT_EQ(unknown.outcome.scsiStatus, kCheck);
    EXPECT_EQ(unknown.SenseCode(), 0x2000);
    auto print = StartPrint(printer);
    EXPECT_EQ(print.outcome.scsiStatus, kCheck);
    EXPECT_EQ(print.SenseCode(), 0x2C00);
    EXPECT_EQ(printer.Output().Prints(), 0u);
}

TEST(ScsiPrinterTest, LookupTableAndSharpnessBlockReachTheSideFile) {
    ScsiPrinter printer;
    SetUp64x32(printer);
    // The first twelve bytes are filler. Coefficient and offset are the last two bytes of the 14,
    // whose length stands in byte 6 of the command block.
    std::vector<std::uint8_t> block(14, 0x2A);
    block[12] = 9;
    block[13] = 0x1B;
    ASSERT_EQ(
        Command(printer, {0xC2, 0, 5, 0, 0, 0, 14, 0, 0, 0, 0, 0}, ScsiDataDirection::Out, block)
            .outcome.scsiStatus,
        kGood);
    std::vector<std::uint8_t> identity(256), zero(256, 0);
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<std::uint8_t>(i);
    // Byte 2 of the command block picks the table, and bytes 3 and 4 give the length, 01 00 for
    // 256.
    ASSERT_EQ(Command(printer, {0x11, 0, 0, 1, 0, 0}, ScsiDataDirection::Out, identity)
                  .outcome.scsiStatus,
              kGood);
    ASSERT_EQ(
        Command(printer, {0x11, 0, 1, 1, 0, 0}, ScsiDataDirection::Out, zero).outcome.scsiStatus,
        kGood);
    // Only tables 0 to 2 exist. The refusal of table 3 leaves the loaded tables and the setup
    // intact, so the print below still succeeds.
    EXPECT_EQ(
        Command(printer, {0x11, 0, 3, 1, 0, 0}, ScsiDataDirection::Out, zero).outcome.scsiStatus,
        kCheck);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    const PrintSettings printed = printer.Output().Sheets().back().settings;
    EXPECT_EQ(printed.sharpnessCoefficient, 9);
    EXPECT_EQ(printed.sharpnessOffset, 0x1B);
    EXPECT_EQ(DescribeLookupTable(printed.lookupTables[0]), "identity");
    EXPECT_EQ(DescribeLookupTable(printed.lookupTables[1]), "zero");
    // Table 2 was never loaded, which is reported differently from a table full of zeros.
    EXPECT_EQ(DescribeLookupTable(printed.lookupTables[2]), "none");
    EXPECT_FALSE(printed.monochrome);
}

TEST(ScsiPrinterTest, TheNextPageSetupForgetsThePreviousPage) {
    ScsiPrinter printer;
    JobSettings s = SmallPage();
    s.cutCount = 1;
    s.cutPositions[0] = 500;
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage20(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiSetupPage21(s)).outcome.scsiStatus, kGood);
    ASSERT_EQ(Command(printer, {0x19, 0, 0, 0, 0, 0}, ScsiDataDirection::None).outcome.scsiStatus,
              kGood);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    // Pages within one setup add to each other, but a new setup after a print must start empty.
    // Otherwise the cut at 500 would carry over to the second sheet.
    SetUp64x32(printer);  // no cuts this time
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    const auto sheets = printer.Output().Sheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].settings.cuts, (std::vector<std::uint16_t>{500}));
    EXPECT_TRUE(sheets[1].settings.cuts.empty());
    EXPECT_EQ(sheets[1].number, 2u);
}

// --- Scenario faults -------------------------------------------------------

TEST(ScsiFaultTest, UnitAttentionOnceSparesInquiryAndClears) {
    ScsiScenario scenario;
    scenario.faults = {Fault(ScsiFaultKind::UnitAttention)};
    ScsiPrinter printer(scenario);
    // INQUIRY is answered normally and does not use up the pending attention, as SCSI requires.
    // The first other command receives it, and the one after that succeeds.
    EXPECT_EQ(testing::Inquiry(printer).outcome.scsiStatus, kGood);
    const auto first = TestUnitReady(printer);
    ASSERT_EQ(first.outcome.scsiStatus, kCheck);
    EXPECT_EQ(first.SenseKey(), 6);
    EXPECT_EQ(first.SenseCode(), 0x2900);
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
}

TEST(ScsiFaultTest, UnitAttentionForeverNeverClears) {
    ScsiScenario scenario;
    ScsiFault ua = Fault(ScsiFaultKind::UnitAttention);
    // A count of -1 means that the fault has no end.
    ua.duration.count = -1;
    scenario.faults = {ua};
    ScsiPrinter printer(scenario);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(TestUnitReady(printer).SenseKey(), 6);
    EXPECT_EQ(testing::ModeSense20(printer).outcome.scsiStatus, kCheck);
}

TEST(ScsiFaultTest, SenseAtTheThirdImageWriteOnly) {
    ScsiScenario scenario;
    ScsiFault jam = SenseFault(0x9000);
    jam.opcodes = {0xC0};
    // Only commands with a listed opcode are counted, so the setup commands do not bring the third
    // image write any closer.
    jam.occurrence = 3;
    scenario.faults = {jam};
    ScsiPrinter printer(scenario);
    SetUp64x32(printer);
    ASSERT_EQ(testing::ModeSelect(printer, testing::ScsiPlanePage(1)).outcome.scsiStatus, kGood);
    std::vector<std::uint8_t> statuses;
    std::vector<std::uint16_t> senses;
    for (std::uint16_t y = 0; y < 5; ++y) {
        // Each write covers one line of 64 dots, so the five windows do not overlap.
        const auto reply = testing::WriteImage(printer, 0, y, 64, static_cast<std::uint16_t>(y + 1),
                                               std::vector<std::uint8_t>(64, 1));
        statuses.push_back(reply.outcome.scsiStatus);
        // Sense data is looked at only after a check condition; other commands record 0 to keep
        // the two lists aligned.
        senses.push_back(reply.outcome.scsiStatus == kCheck ? reply.SenseCode() : 0);
    }
    EXPECT_EQ(statuses, (std::vector<std::uint8_t>{kGood, kGood, kCheck, kGood, kGood}));
    EXPECT_EQ(senses[2], 0x9000);
}

TEST(ScsiFaultTest, SenseAtAChosenCommandNumber) {
    ScsiScenario scenario;
    ScsiFault door = SenseFault(0x9501);
    // Without a list of opcodes all commands count, starting from 1. With a duration of two,
    // commands 4 and 5 fail and command 6 succeeds.
    door.atCommand = 4;
    door.duration.count = 2;
    scenario.faults = {door};
    ScsiPrinter printer(scenario);
    std::vector<std::uint8_t> statuses;
    for (int i = 0; i < 7; ++i) statuses.push_back(TestUnitReady(printer).outcome.scsiStatus);
    EXPECT_EQ(statuses,
              (std::vector<std::uint8_t>{kGood, kGood, kGood, kCheck, kCheck, kGood, kGood}));
}

// Paper runs out after the first print and stays out until the host, after
// seeing the error twice, comes back with another command.
TEST(ScsiFaultTest, PaperEmptyAfterAPrintUntilRetry) {
    ScsiScenario scenario;
    ScsiFault empty = SenseFault(0x9202);
    empty.afterPrints = 1;
    empty.duration.untilRetry = true;
    scenario.faults = {empty};
    ScsiPrinter printer(scenario);
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
    SetUp64x32(printer);
    ASSERT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    // The fault is due by now, but the host has not seen an error yet, so this command does not
    // count as a retry and leaves the fault in place.
    EXPECT_EQ(testing::ModeSense20(printer).outcome.scsiStatus, kGood);
    // Repeating the same command, however often, does not end the fault. It takes a different
    // command after the error has been seen, which is the MODE SENSE below.
    for (int i = 0; i < 4; ++i) {
        const auto reply = TestUnitReady(printer);
        ASSERT_EQ(reply.outcome.scsiStatus, kCheck);
        EXPECT_EQ(reply.SenseCode(), 0x9202);
        EXPECT_EQ(reply.SenseKey(), 2);
    }
    EXPECT_EQ(testing::ModeSense20(printer).outcome.scsiStatus,
              kGood);  // the ready check after Retry
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
}

TEST(ScsiFaultTest, NotReadyFailsThePassThroughItself) {
    ScsiScenario scenario;
    ScsiFault notReady = Fault(ScsiFaultKind::NotReady);
    notReady.duration.count = 2;
    scenario.faults = {notReady};
    ScsiPrinter printer(scenario);
    // The error comes from the platform, so there is no SCSI status to look at. INQUIRY fails as
    // well, unlike with unit attention, and uses up the second of the two counts.
    EXPECT_EQ(TestUnitReady(printer).outcome.platformError, ERROR_NOT_READY);
    EXPECT_EQ(testing::Inquiry(printer).outcome.platformError, ERROR_NOT_READY);
    EXPECT_EQ(TestUnitReady(printer).outcome.platformError, 0u);
}

TEST(ScsiFaultTest, BusyStatusForTheChosenOpcodes) {
    ScsiScenario scenario;
    ScsiFault busy = Fault(ScsiFaultKind::BusyStatus);
    // Commands with other opcodes pass through and do not use up the count, as the TEST UNIT READY
    // below shows.
    busy.opcodes = {0x10};
    busy.duration.count = 2;
    scenario.faults = {busy};
    ScsiPrinter printer(scenario);
    SetUp64x32(printer);
    EXPECT_EQ(TestUnitReady(printer).outcome.scsiStatus, kGood);
    EXPECT_EQ(StartPrint(printer).outcome.scsiStatus, devices::kScsiStatusBusy);
    EXPECT_EQ(StartPrint(printer).outcome.scsiStatus, devices::kScsiStatusBusy);
    // The setup outlasts the two refusals, so the host can simply repeat the print command.
    // Refused attempts are not counted as prints.
    EXPECT_EQ(StartPrint(printer).outcome.scsiStatus, kGood);
    EXPECT_EQ(printer.Output().Prints(), 1u);
}

TEST(ScsiFaultTest, VanishingDeviceStaysGoneUntilReconnected) {
    ScsiScenario scenario;
    ScsiFault vanish = Fault(ScsiFaultKind::Vanish);
    vanish.atCommand = 3;
    // A count of one does not bring the device back: the INQUIRY after the failing command still
    // finds it gone.
    vanish.duration.count = 1;
    scenario.faults = {vanish};
    ScsiPrinter printer(scenario);
    EXPECT_EQ(TestUnitReady(printer).outcome.platformError, 0u);
    EXPECT_EQ(TestUnitReady(printer).outcome.platformError, 0u);
    // The device disappears when the third command arrives, so after two commands it is still
    // there.
    EXPECT_TRUE(printer.Present());
    EXPECT_EQ(TestUnitReady(printer).outcome.platformError, ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(printer.Present());
    EXPECT_EQ(testing::Inquiry(printer).outcome.platformError, ERROR_DEVICE_NOT_CONNECTED);
    // Reconnecting ends the fault for good here; the next command is answered normally.
    printer.Reconnect();
    EXPECT_TRUE(printer.Present());
    EXPECT_EQ(testing::Inquiry(printer).outcome.scsiStatus, kGood);
}

TEST(ScsiFaultTest, ShortFreeMemoryIsReported) {
    ScsiScenario scenario;
    // This is one dot short of 1800 × 2400, and 4319999 is 0x41EAFF.
    scenario.freeMemory = 4319999;
    ScsiPrinter printer(scenario);
    const auto before = testing::ModeSense20(printer).data;
    EXPECT_EQ(ToHex(std::span(before).subspan(8, 4)), "0041eaff");
    // The value can change while the printer is in use. Four different bytes show any mistake in
    // their order.
    printer.SetFreeMemory(0x01020304);
    const auto after = testing::ModeSense20(printer).data;
    EXPECT_EQ(ToHex(std::span(after).subspan(8, 4)), "01020304");
}

// --- Trace -----------------------------------------------------------------

TEST(ScsiTraceTest, EveryCommandBlockIsOneRecordWithDataStatusAndSense) {
    auto trace = std::make_shared<Trace>();
    // Records() is read at the end, so keeping records has to be switched on before the first
    // command.
    trace->KeepInMemory(true);
    ScsiScenario scenario;
    scenario.faults = {SenseFault(0x9202)};
    ScsiPrinter printer(scenario, nullptr, trace);
    testing::Inquiry(printer);
    TestUnitReady(printer);
    SetUp64x32(printer);
    const auto records = trace->Records();
    // One INQUIRY, one TEST UNIT READY and the three setup commands make five records. The fault
    // strikes the second, so the setup succeeds.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["command"], "INQUIRY");
    EXPECT_EQ(records[0]["cdb"], "120000002400");
    EXPECT_EQ(records[0]["direction"], "in");
    EXPECT_EQ(records[0]["length"], 36);
    // Data is traced as two hexadecimal digits per byte, so offset 16 and length 48 cover bytes 8
    // to 31, the vendor and product names.
    EXPECT_EQ(
        records[0]["data"].get<std::string>().substr(16, 48),
        ToHex(std::span(reinterpret_cast<const std::uint8_t*>("VELDR   LUMETRA         "), 24)));
    EXPECT_EQ(records[1]["status"], 2);
    // The key 02 is in byte 2 and the code 92 02 in bytes 12 and 13. Byte 7 says that 8 more bytes
    // follow, which makes 16 in all.
    EXPECT_EQ(records[1]["sense"], "70000200000000080000000092020000");
    EXPECT_EQ(records[2]["direction"], "out");
    EXPECT_EQ(records[2]["data"].get<std::string>().size(), 96u);
    // Successful commands have no sense member at all, so readers of the trace must check for it
    // first.
    EXPECT_FALSE(records[2].contains("sense"));
    EXPECT_EQ(records[4]["command"], "END SETUP");
    EXPECT_EQ(records[4]["seq"], 5);
}

TEST(ScsiTraceTest, ImageDataIsCutToTheBulkLimit) {
    auto trace = std::make_shared<Trace>();
    trace->KeepInMemory(true);
    // The limit counts bytes, not digits: four bytes give the eight digits expected below, while
    // the recorded length remains the full 64 × 2 = 128.
    trace->SetBulkHexLimit(4);
    ScsiPrinter printer({}, nullptr, trace);
    SetUp64x32(printer);
    testing::ModeSelect(printer, testing::ScsiPlanePage(3));
    testing::WriteImage(printer, 0, 0, 64, 2, std::vector<std::uint8_t>(128, 0xAB));
    const auto last = trace->Records().back();
    EXPECT_EQ(last["command"], "WRITE IMAGE");
    EXPECT_EQ(last["length"], 128);
    EXPECT_EQ(last["data"], "abababab");
}

}  // namespace
}  // namespace luma::sim
