// Both models must lay the same page into the same dots: the SCSI host turns
// the page itself and sends colour planes, the LPT/USB host sends interleaved
// pixels and lets the printer turn them.
#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "sim/lpt_printer.h"
#include "sim/scsi_printer.h"

namespace luma::sim {
namespace {

using testing::BandHeights;
using testing::JobSettings;
using testing::PageImage;

// The page size is what the host holds, while the settings give the sheet as it lies under the
// head. A quarter turn swaps the two: a page 1112 wide and 1592 high needs head 1592 and feed
// 1112. Nothing checks this, so a new case must swap them itself.
struct PaperCase {
    const char* name;
    std::uint32_t pageWidth;
    std::uint32_t pageHeight;
    std::uint32_t bandHeight;
    JobSettings settings;
    std::size_t chunk = 4096;  // bytes per write to the LPT/USB printer
};

// GoogleTest finds this function by argument lookup and prints the case name in failures; without
// it the struct would be dumped as raw bytes.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

JobSettings Geometry(std::uint16_t head, std::uint16_t feed, bool quarterTurn, bool halfTurn) {
    JobSettings s;
    s.headDots = head;
    s.feedDots = feed;
    s.quarterTurn = quarterTurn;
    s.halfTurn = halfTurn;
    return s;
}

class SameSheetTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(SameSheetTest, BothModelsPrintThePageIntoTheSameDots) {
    const PaperCase& c = GetParam();
    // One page and one list of bands feed both printers, so a difference between the sheets can
    // only come from the two paths.
    const PageImage page = testing::PatternPage(c.pageWidth, c.pageHeight);
    const auto bands = BandHeights(c.pageHeight, c.bandHeight);

    ScsiPrinter scsi;
    testing::PrintScsiPage(scsi, page, c.settings, bands);
    LptPrinter lpt;
    const auto stream = testing::BlockPageStream(page, c.settings, bands);
    testing::Deliver(lpt, stream, c.chunk);

    // These checks stop the test before back() is called on an empty list of sheets.
    ASSERT_EQ(scsi.Output().Prints(), 1u);
    ASSERT_EQ(lpt.Output().Prints(), 1u);
    // Each sheet is compared with an independently turned page and not just with the other sheet,
    // since a mistake common to both paths would leave the two equal.
    const Sheet expected = testing::ExpectedSheet(page, c.settings);
    const Sheet scsiSheet = scsi.Output().Sheets().back().sheet;
    const Sheet lptSheet = lpt.Output().Sheets().back().sheet;
    EXPECT_EQ(scsiSheet.HeadDots(), c.settings.headDots);
    EXPECT_EQ(scsiSheet.FeedDots(), c.settings.feedDots);
    EXPECT_TRUE(scsiSheet == expected) << "SCSI sheet differs from the turned page";
    EXPECT_TRUE(lptSheet == expected) << "LPT/USB sheet differs from the turned page";
}

// Most page heights are no multiple of the band height, so one band is shorter: 53 lines in bands
// of 7 make seven full bands and one of 4. The tiny chunks of 5 and 11 bytes cut the stream at odd
// places, so the printer must carry its state from one write to the next.
INSTANTIATE_TEST_SUITE_P(
    Papers, SameSheetTest,
    ::testing::Values(
        PaperCase{"MPortraitQuarterTurn", 1112, 1592, 312, Geometry(1592, 1112, true, false)},
        PaperCase{"WPortraitUnturned", 1892, 2788, 184, Geometry(1892, 2788, false, false)},
        PaperCase{"PostcardLandscapeHalfTurn", 1892, 1268, 200, Geometry(1892, 1268, false, true)},
        PaperCase{"OddSizesQuarterTurn", 37, 53, 7, Geometry(53, 37, true, false), 5},
        PaperCase{"TallBandsQuarterTurn", 40, 300, 300, Geometry(300, 40, true, false), 1000},
        PaperCase{"OddSizesHalfTurn", 41, 29, 6, Geometry(41, 29, false, true), 11}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

// The parameterised tests register under the "Papers/" prefix, so this plain suite of the same
// name does not clash with them.
TEST(SameSheetTest, TheSettingsOfBothModelsAgree) {
    JobSettings s = Geometry(53, 37, true, false);
    s.copies = 3;
    s.cutCount = 2;
    s.cutPositions[0] = 1020;
    s.cutPositions[1] = 1270;
    s.marginCut = 1;
    s.printingMode = 1;
    s.sharpness = 3;
    s.sharpnessCoefficient = 27;  // an escape byte inside the sharpness data
    s.sharpnessOffset = 4;
    s.density = 2;
    const PageImage page = testing::PatternPage(37, 53, 7);
    const auto bands = BandHeights(53, 10);

    ScsiPrinter scsi;
    testing::PrintScsiPage(scsi, page, s, bands);
    LptPrinter lpt;
    testing::Deliver(lpt, testing::BlockPageStream(page, s, bands), 100);
    ASSERT_EQ(lpt.Output().Prints(), 1u);

    // The whole settings are compared as JSON, so a field added to ToJson later is covered here
    // without a change.
    nlohmann::json a = ToJson(scsi.Output().Sheets().back().settings);
    nlohmann::json b = ToJson(lpt.Output().Sheets().back().settings);
    // The turn is the one setting that rightly differs, because the SCSI host turns the page
    // before sending it. It is checked here and then erased from both sides with the model name,
    // or the comparison could not hold.
    EXPECT_EQ(b["quarterTurn"], true);
    for (auto* j : {&a, &b}) {
        j->erase("model");
        j->erase("quarterTurn");
    }
    EXPECT_EQ(a, b);
    // With both sides equal, checking one of them against the job is enough. It rules out that
    // both agree on wrong or missing values.
    EXPECT_EQ(a["copies"], 3);
    EXPECT_EQ(a["cuts"], nlohmann::json::array({1020, 1270}));
    EXPECT_EQ(a["marginCut"], 1);
    EXPECT_EQ(a["printingMode"], 1);
    EXPECT_EQ(a["sharpness"], 3);
    EXPECT_EQ(a["sharpnessCoefficient"], 27);
    EXPECT_EQ(a["sharpnessOffset"], 4);
    EXPECT_EQ(a["density"], 2);
    EXPECT_EQ(a["lookupTables"], nlohmann::json::array({"identity", "identity", "identity"}));
    EXPECT_TRUE(scsi.Output().Sheets().back().sheet == lpt.Output().Sheets().back().sheet);
}

// The windows of the "M" portrait example: the first band (y 1560, h 32)
// and the next (h 312) and the top band, each 1112 lines.
TEST(SameSheetTest, FixtureWindowsFollowTheMPortraitExample) {
    const PageImage page = testing::PatternPage(1112, 1592);
    const auto windows =
        testing::ScsiWindows(page, Geometry(1592, 1112, true, false), BandHeights(1592, 312));
    // 1592 lines in bands of 312 make five full bands and one of 32, and each band is sent once
    // per colour plane: 18 windows.
    ASSERT_EQ(windows.size(), 6u * 3);
    auto rect = [](const testing::PlaneWindow& w) {
        return std::vector<int>{w.plane, w.x0, w.y0, w.x1, w.y1};
    };
    // Windows run band by band with planes 1 to 3 inside each, so index 15 is plane 1 of the sixth
    // band. Its start is 32 + 4 × 312 = 1280. The end coordinates are exclusive, which is why the
    // next band starts exactly where the previous one ends.
    EXPECT_EQ(rect(windows[0]), (std::vector<int>{1, 0, 0, 32, 1112}));
    EXPECT_EQ(rect(windows[2]), (std::vector<int>{3, 0, 0, 32, 1112}));
    EXPECT_EQ(rect(windows[3]), (std::vector<int>{1, 32, 0, 344, 1112}));
    EXPECT_EQ(rect(windows[15]), (std::vector<int>{1, 1280, 0, 1592, 1112}));
    EXPECT_EQ(windows[0].data.size(), 1112u * 32);
}

}  // namespace
}  // namespace luma::sim
