/*
 * Drives LptPrinter the way a host does, with byte streams written in pieces and replies read
 * back, and checks status answers, injected faults, printed sheets and trace records. Most status
 * tests put faults into an LptScenario and compare the hex text that AskStatus returns; the print
 * tests send a BlockPageStream through Deliver and compare the sheet with the source page. Inside
 * luma::sim the name testing means the fixtures' namespace, so GoogleTest's own names need the
 * leading colons.
 */
#include "sim/lpt_printer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "job_fixtures.h"
#include "sim/bytes.h"

namespace luma::sim {
namespace {

using testing::JobSettings;

// Read returns how many bytes it delivered, and the buffer is cut to that, so a silent printer
// gives an empty vector rather than zeros.
std::vector<std::uint8_t> ReadAll(LptPrinter& printer, std::size_t size = 8) {
    std::vector<std::uint8_t> buffer(size, 0);
    buffer.resize(printer.Read(buffer));
    return buffer;
}

// Makes one full exchange: a status request that must be taken whole, then a read of at most 8
// bytes. The result is lower-case hex, 16 digits for a full reply and an empty string for none.
std::string AskStatus(LptPrinter& printer) {
    const auto request = testing::StatusRequestBlock();
    EXPECT_EQ(printer.Write(request), request.size());
    return ToHex(ReadAll(printer));
}

// Builds a fault that answers count status requests with the given three code bytes. A count of -1
// is used in these tests for a fault that does not end.
LptFault StatusFault(std::array<std::uint8_t, 3> code, std::int64_t count = 1) {
    LptFault f;
    f.kind = LptFaultKind::Status;
    f.replies = {StatusReply(code)};
    f.duration.count = count;
    return f;
}

TEST(LptPrinterTest, DeviceIdCarriesItsOwnLengthBigEndian) {
    LptPrinter printer;
    const auto id = printer.DeviceId();
    ASSERT_TRUE(id.has_value());
    const std::string text(id->begin() + 2, id->end());
    EXPECT_EQ(text, "MFG:VELDRAN;MDL:LUMETRA;CMD:VELDRAN;CLS:PRINTER;");
    // The two length bytes count themselves: 48 characters of text give a size of 50, so the ID
    // starts with 00 32.
    EXPECT_EQ(ReadBe16(*id, 0), id->size());
}

TEST(LptPrinterTest, DeviceIdMissingOrOfAnotherModel) {
    LptScenario missing;
    missing.deviceId.reset();
    EXPECT_FALSE(LptPrinter(missing).DeviceId().has_value());
    LptScenario other;
    other.deviceId = "MFG:VELDRAN;MDL:LUMETRA-X;";
    const auto id = LptPrinter(other).DeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(std::string(id->begin() + 2, id->end()), "MFG:VELDRAN;MDL:LUMETRA-X;");
}

TEST(LptPrinterTest, ReadyReplyAnswersEachStatusRequest) {
    LptPrinter printer;
    EXPECT_EQ(ToHex(ReadAll(printer)), "") << "nothing to say before a request";
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
    EXPECT_EQ(printer.StatusRequests(), 1u);
}

TEST(LptPrinterTest, StatusRequestSplitAcrossWritesIsAnsweredWhenComplete) {
    LptPrinter printer;
    const auto request = testing::StatusRequestBlock();
    // The first 10 bytes are taken but bring no reply. The other 54 complete the 64-byte block,
    // and only then are 8 reply bytes pending.
    ASSERT_EQ(printer.Write(std::span(request).first(10)), 10u);
    EXPECT_EQ(printer.PendingReplyBytes(), 0u);
    ASSERT_EQ(printer.Write(std::span(request).subspan(10)), 54u);
    EXPECT_EQ(printer.PendingReplyBytes(), 8u);
}

TEST(LptPrinterTest, ShortReadsTakeTheReplyInPieces) {
    LptPrinter printer;
    printer.Write(testing::StatusRequestBlock());
    EXPECT_EQ(ToHex(ReadAll(printer, 3)), "e47200");
    // Three of the eight bytes are already gone, so a read with room for 8 returns the remaining
    // five.
    EXPECT_EQ(ToHex(ReadAll(printer, 8)), "0003000000");
}

// Every code of the status table comes back behind E4 72 00 00 03.
class LptStatusCodeTest : public ::testing::TestWithParam<std::array<std::uint8_t, 3>> {};

// The fault has a count of 1, so the first request gets the code and the second the ready reply
// again. For the code 00 00 00 both replies are the same.
TEST_P(LptStatusCodeTest, ScenarioCodeIsRepliedVerbatim) {
    LptScenario scenario;
    scenario.faults = {StatusFault(GetParam())};
    LptPrinter printer(scenario);
    EXPECT_EQ(AskStatus(printer), "e472000003" + ToHex(GetParam()));
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

// The last argument names each case after its code, such as Code029202. GoogleTest needs these
// names to be unique and free of punctuation, so a code may appear only once in the list.
INSTANTIATE_TEST_SUITE_P(StatusTable, LptStatusCodeTest,
                         ::testing::Values(std::array<std::uint8_t, 3>{0x00, 0x00, 0x00},
                                           std::array<std::uint8_t, 3>{0x00, 0x50, 0x33},
                                           std::array<std::uint8_t, 3>{0x00, 0x50, 0x34},
                                           std::array<std::uint8_t, 3>{0x02, 0x90, 0x00},
                                           std::array<std::uint8_t, 3>{0x02, 0x91, 0x01},
                                           std::array<std::uint8_t, 3>{0x02, 0x91, 0x02},
                                           std::array<std::uint8_t, 3>{0x02, 0x91, 0x03},
                                           std::array<std::uint8_t, 3>{0x02, 0x91, 0x04},
                                           std::array<std::uint8_t, 3>{0x02, 0x91, 0x05},
                                           std::array<std::uint8_t, 3>{0x02, 0x92, 0x02},
                                           std::array<std::uint8_t, 3>{0x02, 0x92, 0x09},
                                           std::array<std::uint8_t, 3>{0x02, 0x93, 0x01},
                                           std::array<std::uint8_t, 3>{0x02, 0x95, 0x01},
                                           std::array<std::uint8_t, 3>{0x04, 0x08, 0x00},
                                           std::array<std::uint8_t, 3>{0x04, 0x15, 0x01},
                                           std::array<std::uint8_t, 3>{0x0B, 0x94, 0x02}),
                         [](const auto& info) { return "Code" + ToHex(info.param); });

// Requests are numbered from 1. The first fault covers requests 2, 3 and 4, the second only
// request 6, and requests 1, 5 and 7 find the printer ready.
TEST(LptStatusTest, CodesOverTimeFollowTheirRequestNumbers) {
    LptScenario scenario;
    LptFault hot = StatusFault({0x02, 0x93, 0x01}, 3);
    hot.atRequest = 2;
    LptFault door = StatusFault({0x02, 0x95, 0x01}, 1);
    door.atRequest = 6;
    scenario.faults = {hot, door};
    LptPrinter printer(scenario);
    std::vector<std::string> codes;
    // Ten hex digits are the five fixed bytes E4 72 00 00 03; what is left is the three-byte code.
    for (int i = 0; i < 7; ++i) codes.push_back(AskStatus(printer).substr(10));
    EXPECT_EQ(codes, (std::vector<std::string>{"000000", "029301", "029301", "029301", "000000",
                                               "029501", "000000"}));
}

TEST(LptStatusTest, AlternatingRepliesNeverAgreeTwiceInARow) {
    LptScenario scenario;
    LptFault alternate;
    alternate.kind = LptFaultKind::Alternate;
    alternate.replies = {StatusReply({0x02, 0x92, 0x02}), StatusReply({0x00, 0x00, 0x00})};
    alternate.duration.count = -1;
    scenario.faults = {alternate};
    LptPrinter printer(scenario);
    std::string previous;
    for (int i = 0; i < 300; ++i) {
        const std::string reply = AskStatus(printer);
        // The first pass compares with an empty string, so a printer that says nothing fails here
        // too.
        ASSERT_NE(reply, previous) << i;
        previous = reply;
    }
}

TEST(LptStatusTest, SilentPrinterGivesNothingAndRawRepliesComeAsTheyAre) {
    LptScenario scenario;
    LptFault silent;
    silent.kind = LptFaultKind::Silent;
    silent.duration.count = 2;
    LptFault raw;
    raw.kind = LptFaultKind::Raw;
    raw.replies = {{0xE4, 0x72, 0x00, 0x00, 0x03, 0x02, 0x92, 0x07}, {0x00}};
    raw.duration.count = 2;
    // The faults are used up in list order: two requests go unanswered, then each raw reply serves
    // one request, and the fifth request finds the printer ready. The one-byte reply shows that
    // raw bytes are neither padded nor checked.
    scenario.faults = {silent, raw};
    LptPrinter printer(scenario);
    EXPECT_EQ(AskStatus(printer), "");
    EXPECT_EQ(AskStatus(printer), "");
    EXPECT_EQ(AskStatus(printer), "e472000003029207");
    EXPECT_EQ(AskStatus(printer), "00");
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

TEST(LptStatusTest, BusyAfterAPrintForTheScenariosReplies) {
    LptScenario scenario;
    scenario.busyRepliesAfterPrint = 2;
    LptPrinter printer(scenario);
    JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    // The page is 8 dots across and 4 along, sent as a single band of 4 rows.
    testing::Deliver(printer, testing::BlockPageStream(testing::PatternPage(8, 4), s, {4}), 64);
    ASSERT_EQ(printer.Prints(), 1u);
    // Each request uses up one busy reply, so the third one after the print is answered as ready.
    EXPECT_EQ(AskStatus(printer), "e472000003005034");
    EXPECT_EQ(AskStatus(printer), "e472000003005034");
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

// The request that follows the device-ID query belongs to the host's model
// check; the two after it are the pair the host must see before it shows
// "Paper empty.", and the request after Retry finds the paper loaded.
TEST(LptStatusTest, PaperEmptyUntilRetry) {
    LptScenario scenario;
    LptFault empty = StatusFault({0x02, 0x92, 0x02});
    // StatusFault set a count of 1, yet the fault holds for three requests here: with untilRetry
    // its end depends on the host's retry and not on that count.
    empty.duration.untilRetry = true;
    scenario.faults = {empty};
    LptPrinter printer(scenario);
    ASSERT_TRUE(printer.DeviceId().has_value());
    EXPECT_EQ(AskStatus(printer), "e472000003029202");
    EXPECT_EQ(AskStatus(printer), "e472000003029202");
    EXPECT_EQ(AskStatus(printer), "e472000003029202");
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

// A scenario without ECP refuses the ECP modes outright instead of choosing others, so the host
// has to negotiate again with its fallback. That offer comes back with the same masks.
TEST(LptPrinterTest, NegotiatesEcpOnlyWhenTheScenarioOffersIt) {
    const devices::Ieee1284Modes ecp{0x0700, 0x0700};
    const devices::Ieee1284Modes nibble{0x0004, 0x0001};
    LptPrinter withEcp;
    const auto agreed = withEcp.Negotiate(ecp);
    ASSERT_TRUE(agreed.has_value());
    EXPECT_NE(agreed->readMask & 0x0700, 0);
    EXPECT_NE(agreed->writeMask & 0x0700, 0);
    LptScenario scenario;
    scenario.ecp = false;
    LptPrinter withoutEcp(scenario);
    EXPECT_FALSE(withoutEcp.Negotiate(ecp).has_value());
    const auto fallback = withoutEcp.Negotiate(nibble);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->readMask, 0x0004);
    EXPECT_EQ(fallback->writeMask, 0x0001);
}

// "W" portrait: page 0x20 1892 × 2788, page 0x21 bytes 5 0xA2, 6 0xA8, 7 0x01,
// 25 0, 26 the copies, 47 0x01; page 0x22 bytes 8 1, 10 0; 16 bands.
TEST(LptPrinterTest, WPortraitExamplePrintsWithItsSettings) {
    JobSettings s;
    s.headDots = 1892;
    s.feedDots = 2788;
    s.copies = 2;
    // The fixture's default is -1; with 0 the printed settings must list no cuts.
    s.cutCount = 0;
    const auto page21 = testing::BlockPage21(s);
    // These assertions check the page that the fixture builds, before the printer sees it, so a
    // wrong fixture is not mistaken for a wrong printer.
    ASSERT_EQ(page21[5], 0xA2);
    ASSERT_EQ(page21[6], 0xA8);
    ASSERT_EQ(page21[7], 0x01);
    ASSERT_EQ(page21[47], 0x01);
    const auto page = testing::PatternPage(1892, 2788, 3);
    const auto bands = testing::BandHeights(2788, 184);
    // Fifteen bands of 184 rows make 2760, and the remaining 28 rows need a sixteenth.
    ASSERT_EQ(bands.size(), 16u);
    const auto stream = testing::BlockPageStream(page, s, bands);
    auto trace = std::make_shared<Trace>();
    trace->KeepInMemory(true);
    LptPrinter printer({}, nullptr, trace);
    testing::Deliver(printer, stream, 65536);
    ASSERT_EQ(printer.Prints(), 1u);
    const PrintedSheet printed = printer.Output().Sheets().back();
    EXPECT_EQ(printed.settings.headDots, 1892);
    EXPECT_EQ(printed.settings.feedDots, 2788);
    EXPECT_EQ(printed.settings.copies, 2);
    EXPECT_FALSE(printed.settings.quarterTurn);
    EXPECT_TRUE(printed.settings.cuts.empty());
    EXPECT_EQ(printed.settings.marginCut, 1);
    EXPECT_EQ(printed.settings.printingMode, 0);
    EXPECT_EQ(printed.settings.sharpness, 1);
    EXPECT_EQ(printed.settings.density, 0);
    // With sharpness 1 no coefficient is reported; the test with sharpness 3 further down expects
    // one.
    EXPECT_FALSE(printed.settings.sharpnessCoefficient.has_value());
    EXPECT_TRUE(printed.sheet == testing::ExpectedSheet(page, s));
    // One print with two copies uses two sheets of media, although Prints() counts it once.
    EXPECT_EQ(printer.Output().MediaUsed(), 2u);

    std::size_t colorBands = 0, zeroRuns = 0;
    for (const auto& r : trace->Records()) {
        // Records differ in their keys, so value() supplies a default where one is absent. The []
        // operator on a const record needs the key to exist, which the test relies on for "kind".
        if (r["kind"] == "block" && r.value("command", "") == "colour band") ++colorBands;
        if (r["kind"] == "bytes" && r.value("zero", false)) ++zeroRuns;
        EXPECT_NE(r.value("command", ""), "unknown") << r.dump();
    }
    EXPECT_EQ(colorBands, 16u);
    EXPECT_EQ(zeroRuns, 2u) << "the zero block before the page and the 512 bytes after it";
}

TEST(LptPrinterTest, EscapeBytesInsideBandDataAndSharpnessDataAreData) {
    // Coefficient and offset take the values 1B and 50, so the escape pair can turn up in the
    // sharpness data as well as in the pixels.
    JobSettings s;
    s.headDots = 10;
    s.feedDots = 10;
    s.sharpness = 3;
    s.sharpnessCoefficient = 0x1B;
    s.sharpnessOffset = 0x50;
    // 10 x 10 pixels of three bytes make the 300 bytes, all of them 0x1B.
    testing::PageImage page{10, 10, std::vector<std::uint8_t>(300, 0x1B)};
    page.bgr[1] = 0x50;  // ESC P inside the pixels
    auto trace = std::make_shared<Trace>();
    trace->KeepInMemory(true);
    LptPrinter printer({}, nullptr, trace);
    // Pieces of 7 bytes do not divide the 64-byte blocks evenly, so block borders fall inside
    // writes.
    testing::Deliver(printer, testing::BlockPageStream(page, s, {10}), 7);
    ASSERT_EQ(printer.Prints(), 1u);
    const PrintedSheet printed = printer.Output().Sheets().back();
    EXPECT_EQ(printed.settings.sharpnessCoefficient, 0x1B);
    EXPECT_EQ(printed.settings.sharpnessOffset, 0x50);
    EXPECT_TRUE(printed.sheet == testing::ExpectedSheet(page, s));
    std::size_t prints = 0;
    for (const auto& r : trace->Records())
        if (r["kind"] == "print") ++prints;
    // A pixel byte pair taken for a print command would show up as an extra print record.
    EXPECT_EQ(prints, 1u);
}

TEST(LptPrinterTest, StatusPrintCommandAndPrintEndPrintOnce) {
    JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    auto stream = testing::BlockPageStream(testing::PatternPage(8, 4), s, {4});
    // The language monitor replaces the print block and drops the zero bytes.
    stream.resize(stream.size() - 512 - 64);
    // The two blocks differ only in their third byte: 01 starts the print and 00 ends the print
    // phase. Only the first may count as a print.
    const auto statusPrint = testing::Block({0x1B, 0x74, 0x01, 0x50});
    const auto printEnd = testing::Block({0x1B, 0x74, 0x00, 0x50});
    stream.insert(stream.end(), statusPrint.begin(), statusPrint.end());
    stream.insert(stream.end(), printEnd.begin(), printEnd.end());
    LptPrinter printer;
    testing::Deliver(printer, stream, 1000);
    EXPECT_EQ(printer.Prints(), 1u);
}

// Plays a host that meets short writes and a stall, to show that bytes are neither lost nor taken
// twice. The loop moves on only by what Write reports as taken and offers the rest again.
TEST(LptPrinterTest, PartialWritesAndStallsLoseNothing) {
    JobSettings s;
    s.headDots = 40;
    s.feedDots = 30;
    const auto page = testing::PatternPage(40, 30, 5);
    const auto stream = testing::BlockPageStream(page, s, testing::BandHeights(30, 7));
    LptScenario scenario;
    LptFault partial;
    partial.kind = LptFaultKind::Partial;
    partial.bytes = 333;
    // The short writes never end, whereas the stall lasts for five writes.
    partial.duration.count = -1;
    LptFault stall;
    stall.kind = LptFaultKind::Stall;
    stall.atByte = 1500;
    stall.duration.count = 5;
    scenario.faults = {stall, partial};
    LptPrinter printer(scenario);
    std::size_t stalls = 0, writes = 0;
    std::span<const std::uint8_t> rest(stream);
    while (!rest.empty()) {
        const std::size_t taken =
            printer.Write(rest.first(std::min<std::size_t>(rest.size(), 4096)));
        ++writes;
        ASSERT_LE(taken, 333u);
        if (taken == 0) ++stalls;
        rest = rest.subspan(taken);
        // Ends the test if the printer stops taking data, as the loop would otherwise run for
        // ever.
        ASSERT_LT(writes, 10000u);
    }
    // Five empty writes show both that the stream reached the stall at byte 1500 and that the
    // stall ended after its count.
    EXPECT_EQ(stalls, 5u);
    EXPECT_EQ(printer.BytesTaken(), stream.size());
    ASSERT_EQ(printer.Prints(), 1u);
    EXPECT_TRUE(printer.Output().Sheets().back().sheet == testing::ExpectedSheet(page, s));
}

TEST(LptPrinterTest, AbsentPrinterTakesAndSaysNothing) {
    LptPrinter printer;
    // An absent printer takes 0 bytes and has no device ID. Once present again it answers as
    // ready, without being built anew.
    printer.SetPresent(false);
    EXPECT_FALSE(printer.Present());
    EXPECT_EQ(printer.Write(testing::StatusRequestBlock()), 0u);
    EXPECT_FALSE(printer.DeviceId().has_value());
    printer.SetPresent(true);
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

TEST(LptPrinterTest, BandsOutsideThePageAreClippedAndBandsWithoutAPageDropped) {
    auto trace = std::make_shared<Trace>();
    trace->KeepInMemory(true);
    LptPrinter printer({}, nullptr, trace);
    // A band before any page geometry: its data is taken and dropped.
    auto band = testing::Block({0x1B, 0x5A, 0x54, 0, 0, 0, 0, 0, 2, 0, 1});
    std::vector<std::uint8_t> stream = band;
    // These 64 bytes belong to the band before them. They are all 0x1B, so a printer that dropped
    // the band but not its data would read them as the start of commands.
    stream.insert(stream.end(), 64, 0x1B);
    const auto request = testing::StatusRequestBlock();
    // The status request directly after the data is recognised only if the printer skipped exactly
    // the band's bytes.
    stream.insert(stream.end(), request.begin(), request.end());
    testing::Deliver(printer, stream, 50);
    EXPECT_EQ(printer.StatusRequests(), 1u)
        << "the band's escape bytes were not taken for a command";
    bool dropped = false;
    for (const auto& r : trace->Records())
        if (r["kind"] == "bandData" && r.contains("dropped")) dropped = true;
    EXPECT_TRUE(dropped);

    // A band that reaches past the page's right edge keeps the part inside it.
    JobSettings s;
    // The sheet is 4 dots across but the page is 6 wide, so columns 4 and 5 fall away. The same
    // printer is used again, which shows that the dropped band did not upset it.
    s.headDots = 4;
    s.feedDots = 2;
    const auto page = testing::PatternPage(6, 2);
    auto wide = testing::BlockPageStream(page, s, {2});
    testing::Deliver(printer, wide, 64);
    ASSERT_EQ(printer.Prints(), 1u);
    const Sheet sheet = printer.Output().Sheets().back().sheet;
    ASSERT_EQ(sheet.HeadDots(), 4);
    // Column 3 is the last one kept and row 1 the last row. The page stores blue, green, red,
    // hence the order 2, 1, 0.
    EXPECT_EQ(sheet.At(3, 1), (Rgb{page.Pixel(3, 1)[2], page.Pixel(3, 1)[1], page.Pixel(3, 1)[0]}));
}

TEST(LptTraceTest, StatusExchangesAndWritesAreRecorded) {
    auto trace = std::make_shared<Trace>();
    trace->KeepInMemory(true);
    LptScenario scenario;
    LptFault stall;
    stall.kind = LptFaultKind::Stall;
    scenario.faults = {stall};
    LptPrinter printer(scenario, nullptr, trace);
    printer.DeviceId();
    // The stall swallows this write, so the request has to be sent again by AskStatus below.
    EXPECT_EQ(printer.Write(testing::StatusRequestBlock()), 0u);
    AskStatus(printer);
    const auto records = trace->Records();
    // The five records are the ID query, the refused write, the request block, its reply and the
    // read. The write that was taken shows up as its block and has no write record of its own. The
    // assertion also guards the indexing that follows.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["kind"], "deviceId");
    EXPECT_EQ(records[1]["kind"], "write");
    EXPECT_EQ(records[1]["taken"], 0);
    EXPECT_EQ(records[2]["kind"], "block");
    EXPECT_EQ(records[2]["command"], "status request");
    // A block is 64 bytes, which is 128 hex digits: 1b72 and 124 zeros.
    EXPECT_EQ(records[2]["data"], "1b72" + std::string(124, '0'));
    EXPECT_EQ(records[3]["kind"], "statusReply");
    EXPECT_EQ(records[3]["data"], "e472000003000000");
    EXPECT_EQ(records[4]["kind"], "read");
    EXPECT_EQ(records[4]["length"], 8);
    for (const auto& r : records) EXPECT_EQ(r["model"], "lpt");
}

}  // namespace
}  // namespace luma::sim

namespace luma::sim {
namespace {

// The page is still parsed and counted as a print, but its dots are not laid, so the result equals
// a new white sheet of 8 x 4.
TEST(LptPrinterTest, IgnoredImageDataStillPrintsTheSheetBlank) {
    JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    LptPrinter printer;
    printer.SetImageDataIgnored(true);
    testing::Deliver(printer, testing::BlockPageStream(testing::PatternPage(8, 4), s, {4}), 64);
    ASSERT_EQ(printer.Prints(), 1u);
    EXPECT_TRUE(printer.Output().Sheets().back().sheet == Sheet(8, 4));
}

}  // namespace
}  // namespace luma::sim

namespace luma::sim {
namespace {

// A turned band wider than the page: the columns past the page's width are
// dropped, the others land turned.
TEST(LptPrinterTest, TurnedBandWiderThanThePageKeepsThePartOnIt) {
    JobSettings s;
    s.headDots = 6;  // page height
    s.feedDots = 4;  // page width
    s.quarterTurn = true;
    const auto page = testing::PatternPage(9, 6);
    LptPrinter printer;
    // The two bands, 2 and 4 rows from the bottom up, cover the page height of 6. Sending 13 bytes
    // at a time splits blocks and pixels across writes.
    testing::Deliver(printer, testing::BlockPageStream(page, s, {2, 4}), 13);
    ASSERT_EQ(printer.Prints(), 1u);
    const Sheet sheet = printer.Output().Sheets().back().sheet;
    ASSERT_EQ(sheet.HeadDots(), 6);
    ASSERT_EQ(sheet.FeedDots(), 4);
    for (std::uint32_t fy = 0; fy < 4; ++fy)
        for (std::uint32_t hx = 0; hx < 6; ++hx) {
            // After the quarter turn the feed follows the page's columns and the head runs from
            // the bottom row up: dot (0, 0) comes from pixel (0, 5) and dot (5, 3) from pixel (3,
            // 0). Columns 4 to 8 have no place on the sheet.
            const std::uint8_t* p = page.Pixel(fy, 5 - hx);
            ASSERT_EQ(sheet.At(hx, fy), (Rgb{p[2], p[1], p[0]})) << hx << "," << fy;
        }
}

}  // namespace
}  // namespace luma::sim

namespace luma::sim {
namespace {

// A fault after the first print waits until the host has ended the print
// phase, so the host's wait for the print itself does not use it up.
TEST(LptStatusTest, FaultAfterAStatusPrintStartsAtItsEndCommand) {
    LptScenario scenario;
    LptFault empty = StatusFault({0x02, 0x92, 0x02}, 1);
    // The fault waits for the first print and then answers one request.
    empty.afterPrints = 1;
    scenario.faults = {empty};
    LptPrinter printer(scenario);
    JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    auto stream = testing::BlockPageStream(testing::PatternPage(8, 4), s, {4});
    // Cuts off the 512 zero bytes and the 64-byte print block, so that the status print below is
    // the command that prints.
    stream.resize(stream.size() - 512 - 64);
    testing::Deliver(printer, stream, 1000);
    const auto statusPrint = testing::Block({0x1B, 0x74, 0x01, 0x50});
    ASSERT_EQ(printer.Write(statusPrint), 64u);
    ASSERT_EQ(printer.Prints(), 1u);
    // This reply must be taken first, or the next AskStatus would read it in place of its own
    // answer.
    ReadAll(printer);  // the reply the status print brings
    // The sheet has been printed, but the print phase is still open, so the fault must not show
    // yet.
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
    ASSERT_EQ(printer.Write(testing::Block({0x1B, 0x74, 0x00, 0x50})), 64u);
    EXPECT_EQ(AskStatus(printer), "e472000003029202");
    EXPECT_EQ(AskStatus(printer), "e472000003000000");
}

}  // namespace
}  // namespace luma::sim
