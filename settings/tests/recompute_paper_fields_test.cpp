// The fields that follow from paper, orientation and resolution.
#include "settings/recompute_paper_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/services/spooler_service.h"
#include "settings/eng_resource_loader.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// Checks how RecomputePaperFields derives page size, head width, feed length, offsets, resolution
// code and public paper size from the paper code, orientation and resolution pair of a record. The
// shipped tables cover the real papers; tables built in the tests add offsets, several resolutions
// and oversized values. The function reads whichever module is set for the process, so tests make
// their default record first, then install their own tables, and the fixture puts RenderModule()
// back.
class RecomputeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::spooler::Spooler::Instance().Reset();
        SetSettingsModule(RenderModule());
    }
    void TearDown() override { SetSettingsModule(RenderModule()); }
};

// Code and orientation are the inputs, all other numbers the expected results.
struct PaperCase {
    const char* name;
    SHORT code;
    SHORT orientation;
    SHORT pageWidth, pageHeight, head, feed, portraitTurned, halfTurn, presetCuts, customCuts;
    SHORT paperWidth, paperLength;
};

class ShippedPaperGeometry : public RecomputeTest,
                             public ::testing::WithParamInterface<PaperCase> {};

TEST_P(ShippedPaperGeometry, DerivedFieldsFollowPaperAndOrientation) {
    const PaperCase& c = GetParam();
    DriverDevMode r = FreshDefaults(kScsiDriver);
    // Only the private paper code is changed; dmPaperSize keeps the default. The results follow
    // this field, so it is the one the function reads.
    r.dmPrivate.paperCode = c.code;
    r.dmPublic.dmOrientation = c.orientation;
    // Whatever the derived fields held before does not survive.
    r.dmPrivate.pageWidthDots = r.dmPrivate.pageHeightDots = r.dmPrivate.headWidthDots = -5;
    r.dmPrivate.resolutionCode = r.dmPrivate.halfTurn = r.dmPrivate.customCutLimit = -5;
    r.dmPublic.dmPaperWidth = r.dmPublic.dmPaperLength = -5;
    ASSERT_TRUE(RecomputePaperFields(r));
    const PrivateDevMode& p = r.dmPrivate;
    EXPECT_EQ(p.pageWidthDots, c.pageWidth);
    EXPECT_EQ(p.pageHeightDots, c.pageHeight);
    // Head width and feed length are the same in both orientations of a paper; only the page size
    // is swapped.
    EXPECT_EQ(p.headWidthDots, c.head);
    EXPECT_EQ(p.feedLengthDots, c.feed);
    EXPECT_EQ(p.portraitTurned, c.portraitTurned);
    EXPECT_EQ(p.halfTurn, c.halfTurn);
    EXPECT_EQ(p.presetCutCount, c.presetCuts);
    EXPECT_EQ(p.customCutLimit, c.customCuts);
    EXPECT_EQ(p.resolutionCode, 1000);
    EXPECT_EQ(p.physicalOffsetX, 0);
    EXPECT_EQ(p.physicalOffsetY, 0);
    EXPECT_EQ(r.dmPublic.dmPaperWidth, c.paperWidth);  // never swapped
    EXPECT_EQ(r.dmPublic.dmPaperLength, c.paperLength);
    EXPECT_EQ(r.dmPublic.dmPrintQuality, 304);
    EXPECT_EQ(r.dmPublic.dmYResolution, 304);
    EXPECT_EQ(p.paperCode, c.code);
    // The inputs are left as they were. An orientation of 0 is laid out as landscape but is not
    // rewritten to 2.
    EXPECT_EQ(r.dmPublic.dmOrientation, c.orientation);
}

// On turned papers the head spans the page height in portrait: paper 292 has a page of 1112 x 1592
// and a head width of 1592. On 294 and 295, which are not turned, the head width equals the
// portrait page width.
INSTANTIATE_TEST_SUITE_P(
    Papers, ShippedPaperGeometry,
    ::testing::Values(
        PaperCase{"M_portrait", 292, 1, 1112, 1592, 1592, 1112, 1, 0, 0, 1, 930, 1330},
        PaperCase{"M_landscape", 292, 2, 1592, 1112, 1592, 1112, 1, 0, 0, 1, 930, 1330},
        PaperCase{"L_portrait", 293, 1, 1268, 1892, 1892, 1268, 1, 0, 1, 1, 1060, 1580},
        PaperCase{"L_landscape", 293, 2, 1892, 1268, 1892, 1268, 1, 0, 1, 1, 1060, 1580},
        PaperCase{"W_portrait", 294, 1, 1892, 2788, 1892, 2788, 0, 0, 2, 3, 1580, 2330},
        PaperCase{"W_landscape", 294, 2, 2788, 1892, 1892, 2788, 0, 0, 2, 3, 1580, 2330},
        PaperCase{"X_portrait", 295, 1, 1592, 2176, 1592, 2176, 0, 0, 2, 3, 1330, 1820},
        PaperCase{"X_landscape", 295, 2, 2176, 1592, 1592, 2176, 0, 0, 2, 3, 1330, 1820},
        PaperCase{"Postcard_portrait", 296, 1, 1268, 1892, 1892, 1268, 1, 1, 0, 0, 1060, 1580},
        PaperCase{"Postcard_landscape", 296, 2, 1892, 1268, 1892, 1268, 1, 1, 0, 0, 1060, 1580},
        // Anything but portrait is laid out as landscape.
        PaperCase{"M_orientation0", 292, 0, 1592, 1112, 1592, 1112, 1, 0, 0, 1, 930, 1330}),
    [](const auto& info) { return std::string(info.param.name); });

// A paper with offsets and several resolutions, which the shipped tables lack.
HMODULE TablesWithOffsetsAndResolutions() {
    // In the words of paper 292, 3 and 4 are the portrait offsets and 5 and 6 the landscape ones,
    // and the closing 3 counts the entries. Paper 293 exists but has a count of 0.
    return ResourceTableBuilder()
        .ShippedTables()
        .Words(600, 301, {292,  93,   133, 3,   4, 5, 6, 1, 0, 1, 1592, 1112, 3,  //
                          1000, 2000, 300, 300, 0,                                //
                          1112, 1592, 304, 304, 0,                                //
                          2224, 3184, 608, 608, 1})
        .Words(600, 302, {293, 4000, 158, 0, 0, 0, 0, 1, 1, 1, 1892, 1268, 0})
        .Open();
}

TEST_F(RecomputeTest, OffsetsComeFromThePortraitOrTheLandscapeWords) {
    DriverDevMode r = FreshDefaults(kScsiDriver);
    SetSettingsModule(TablesWithOffsetsAndResolutions());
    ASSERT_TRUE(RecomputePaperFields(r));
    EXPECT_EQ(r.dmPrivate.physicalOffsetX, 3);
    EXPECT_EQ(r.dmPrivate.physicalOffsetY, 4);
    // The second call works on the result of the first, so the offsets must be replaced and not
    // added up.
    r.dmPublic.dmOrientation = 2;
    ASSERT_TRUE(RecomputePaperFields(r));
    EXPECT_EQ(r.dmPrivate.physicalOffsetX, 5);
    EXPECT_EQ(r.dmPrivate.physicalOffsetY, 6);
    // The record's 304 x 304 matches the second entry, 1112 x 1592, which landscape turns into
    // 1592 x 1112.
    EXPECT_EQ(r.dmPrivate.pageWidthDots, 1592);
    EXPECT_EQ(r.dmPrivate.pageHeightDots, 1112);
}

struct ResolutionCase {
    const char* name;
    SHORT x, y;
    SHORT code, width, halfTurn, xAfter, yAfter;
};

class ResolutionEntryChoice : public RecomputeTest,
                              public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(ResolutionEntryChoice, TheMatchingEntryOrElseTheFirstDecides) {
    const ResolutionCase& c = GetParam();
    DriverDevMode r = FreshDefaults(kScsiDriver);
    SetSettingsModule(TablesWithOffsetsAndResolutions());
    r.dmPublic.dmPrintQuality = c.x;
    r.dmPublic.dmYResolution = c.y;
    ASSERT_TRUE(RecomputePaperFields(r));
    EXPECT_EQ(r.dmPrivate.resolutionCode, c.code);
    EXPECT_EQ(r.dmPrivate.pageWidthDots, c.width);
    EXPECT_EQ(r.dmPrivate.halfTurn, c.halfTurn);
    // The pair in the record is rewritten from the chosen entry, so afterwards it names a
    // resolution the paper really has.
    EXPECT_EQ(r.dmPublic.dmPrintQuality, c.xAfter);
    EXPECT_EQ(r.dmPublic.dmYResolution, c.yAfter);
}

// Both X and Y have to match here. 304 x 300 agrees with the second entry in X only and falls back
// to the first, unlike in the merge, where a match in X alone is enough.
INSTANTIATE_TEST_SUITE_P(
    Entries, ResolutionEntryChoice,
    ::testing::Values(ResolutionCase{"first", 300, 300, 1000, 1000, 0, 300, 300},
                      ResolutionCase{"second", 304, 304, 2000, 1112, 0, 304, 304},
                      ResolutionCase{"third", 608, 608, 3000, 2224, 1, 608, 608},
                      // No entry matches: the record falls back to the first entry.
                      ResolutionCase{"noMatch", 600, 600, 1000, 1000, 0, 300, 300},
                      ResolutionCase{"onlyXMatches", 304, 300, 1000, 1000, 0, 300, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecomputeTest, APaperThatCannotBeMadeConsistentIsRejectedUnchanged) {
    // Paper 293 is found but has no first entry to fall back to; the other three codes are not in
    // the tables at all.
    for (SHORT code : {SHORT{999}, SHORT{293}, SHORT{0}, SHORT{-1}}) {
        DriverDevMode r = FreshDefaults(kScsiDriver);
        SetSettingsModule(TablesWithOffsetsAndResolutions());  // 293 has no entries there
        r.dmPrivate.paperCode = code;
        const auto before = Bytes(r);
        // Clears the error of an earlier round, so the code read below was set by this call.
        SetLastError(0);
        EXPECT_FALSE(RecomputePaperFields(r)) << code;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // A refusal must come before the first write, or the caller would be left with a
        // half-changed record.
        EXPECT_EQ(Bytes(r), before) << code;
        // The next round builds its defaults again and needs the shipped tables for that.
        SetSettingsModule(RenderModule());
    }
}

TEST_F(RecomputeTest, PaperLengthsAreSixteenBitProducts) {
    DriverDevMode r = FreshDefaults(kScsiDriver);
    // Each word is multiplied by ten and kept in 16 signed bits: 40000 - 65536 = -25536, and 32770
    // - 65536 = -32766. 3277 is the first word to overflow, since 3276 gives 32760, which still
    // fits.
    SetSettingsModule(
        ResourceTableBuilder()
            .Words(600, 301,
                   {292, 4000, 3277, 0, 0, 0, 0, 1, 0, 1, 1592, 1112, 1, 1112, 1592, 304, 304, 0})
            .Open());
    ASSERT_TRUE(RecomputePaperFields(r));
    EXPECT_EQ(r.dmPublic.dmPaperWidth, static_cast<SHORT>(-25536));   // 40000 in 16 bits
    EXPECT_EQ(r.dmPublic.dmPaperLength, static_cast<SHORT>(-32766));  // 32770 in 16 bits
}

}  // namespace
}  // namespace luma::settings
