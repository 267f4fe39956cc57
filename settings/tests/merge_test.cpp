// The checked merge of an incoming record into the printer's defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/services/spooler_service.h"
#include "settings/eng_resource_loader.h"
#include "settings/merge_settings.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// Runs MergeSettings on a working record that starts as fresh printer defaults and checks which
// parts of an incoming record get through. The table cases change one copy of the defaults into
// the incoming record and another into the expected one, then compare byte for byte, so a change
// too many fails just like one too few. Separate tests install small resource tables to steer the
// resolution search. The spooler singleton and the settings module are process-wide, so the
// fixture resets the spooler before a test and sets the module to RenderModule() before and after
// it.
class MergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::spooler::Spooler::Instance().Reset();
        SetSettingsModule(RenderModule());
    }
    void TearDown() override { SetSettingsModule(RenderModule()); }
};

using Change = std::function<void(DriverDevMode&)>;

struct MergeCase {
    const char* name;
    Change incoming;  // applied to a copy of the defaults, which becomes R
    Change expected;  // applied to the defaults: what W must be afterwards
    // The size the merge is told, not the size of the buffer: the record in memory is complete
    // even when a case claims fewer bytes.
    std::size_t incomingBytes = kRecordSize;
};

// Changes that touch every group at once; the layers that must not take them
// prove they were not taken.
void ChangeEverything(DriverDevMode& r) {
    // The flags are added to those already set, so where a case does not take one of these fields,
    // a missing flag is not the reason.
    r.dmPublic.dmFields |=
        DM_PAPERSIZE | DM_SCALE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_ORIENTATION | DM_COPIES;
    // 294 is a paper the model does offer, as the paperTaken case shows. When it is refused here,
    // the cause is the header or the size of the record, not the paper number.
    r.dmPublic.dmPaperSize = 294;
    r.dmPublic.dmScale = 50;
    r.dmPublic.dmOrientation = 2;
    r.dmPublic.dmCopies = 5;
    r.dmPrivate.sharpness = 3;
    r.dmPrivate.cutCount = 2;
    r.dmPrivate.colorAdjust[0] = 1;
}

// Expected effect of landscape on a portrait record: only the two page sizes change places, so
// 1112 x 1592 becomes 1592 x 1112. Head width, feed length and the public paper size keep their
// values.
void Landscape(DriverDevMode& w) {
    w.dmPublic.dmOrientation = 2;
    std::swap(w.dmPrivate.pageWidthDots, w.dmPrivate.pageHeightDots);
}

// Expected effect of taking paper 294 in portrait. One incoming number changes eleven fields,
// because everything derived from the paper has to follow it; the resolution pair stays as it was.
void PaperW(DriverDevMode& w) {
    w.dmPublic.dmPaperSize = 294;
    w.dmPrivate.paperCode = 294;
    // Ten times the paper's table words: 158 gives 1580 and 233 gives 2330.
    w.dmPublic.dmPaperWidth = 1580;
    w.dmPublic.dmPaperLength = 2330;
    w.dmPrivate.pageWidthDots = 1892;
    w.dmPrivate.pageHeightDots = 2788;
    w.dmPrivate.headWidthDots = 1892;
    w.dmPrivate.feedLengthDots = 2788;
    // This paper is not turned: in portrait its head width equals the page width, 1892. The
    // default paper 292 has a page width of 1112 there but a head width of 1592.
    w.dmPrivate.portraitTurned = 0;
    w.dmPrivate.presetCutCount = 2;
    w.dmPrivate.customCutLimit = 3;
}

// As the incoming change it leaves a plain copy of the defaults; as the expected change it demands
// that the merge altered no byte.
const Change kNothing = [](DriverDevMode&) {};

class MergeLayers : public MergeTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeLayers, TakesExactlyWhatPassesTheChecks) {
    const DriverDevMode defaults = FreshDefaults(kScsiDriver);
    DriverDevMode incoming = defaults;
    GetParam().incoming(incoming);
    DriverDevMode expected = defaults;
    GetParam().expected(expected);

    DriverDevMode working = defaults;
    // A refused field is not a failure: the merge returns true even in the cases where it takes
    // nothing.
    ASSERT_TRUE(MergeSettings(working, &incoming.dmPublic, GetParam().incomingBytes));
    // Comparing whole records also covers the fields that a case does not name, such as the
    // reserved ones.
    EXPECT_EQ(Bytes(working), Bytes(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeLayers,
    ::testing::Values(
        MergeCase{"sameRecord", kNothing, kNothing},
        MergeCase{"driverVersion401",
                  [](DriverDevMode& r) {
                      ChangeEverything(r);
                      // A driver version other than that of the defaults keeps paper, scale and
                      // the private part out. Orientation and copies are still taken, since they
                      // pass for records of other drivers too.
                      r.dmPublic.dmDriverVersion = 0x401;
                  },
                  [](DriverDevMode& w) {
                      Landscape(w);
                      w.dmPublic.dmCopies = 5;
                  }},
        MergeCase{"otherModel",
                  [](DriverDevMode& r) {
                      ChangeEverything(r);
                      // The working record is of model 1. A record of model 2 is treated like one
                      // of another driver, even though its driver version matches.
                      r.dmPrivate.modelNumber = 2;
                  },
                  [](DriverDevMode& w) {
                      Landscape(w);
                      w.dmPublic.dmCopies = 5;
                  }},
        MergeCase{"shorterRecord", ChangeEverything,
                  [](DriverDevMode& w) {
                      // The private part is present in memory but the claimed size does not cover
                      // a full record, so the merge goes by the size and takes only the two
                      // general fields.
                      Landscape(w);
                      w.dmPublic.dmCopies = 5;
                  },
                  2367},
        MergeCase{"oldPublicHeaderOnly", ChangeEverything,
                  [](DriverDevMode& w) {
                      // In DEVMODEW, dmFields ends at byte 76, dmOrientation at 78 and dmCopies at
                      // 88. A size of 156 therefore covers both general fields. In the next two
                      // cases, 80 bytes still cover the orientation but not the copies, and 76
                      // cover neither.
                      Landscape(w);
                      w.dmPublic.dmCopies = 5;
                  },
                  156},
        MergeCase{"tooShortForCopies", ChangeEverything, Landscape, 80},
        MergeCase{"tooShortForAnything", ChangeEverything, kNothing, 76},
        MergeCase{"paperTaken", [](DriverDevMode& r) { r.dmPublic.dmPaperSize = 294; }, PaperW},
        MergeCase{"paperWithoutFlagStaysButPrivateSettingsAreTaken",
                  [](DriverDevMode& r) {
                      // Only the paper depends on this flag. The private settings are judged by
                      // the header and size of the record, so they are taken although the paper
                      // beside them is not.
                      r.dmPublic.dmFields &= ~DM_PAPERSIZE;
                      r.dmPublic.dmPaperSize = 294;
                      r.dmPrivate.cutCount = 2;
                      r.dmPrivate.cutPosition1 = 500;
                      // A negative selection passes as it is, because the private settings are
                      // copied without a range check.
                      r.dmPrivate.multiCutSelection = -2;
                  },
                  [](DriverDevMode& w) {
                      w.dmPrivate.cutCount = 2;
                      w.dmPrivate.cutPosition1 = 500;
                      w.dmPrivate.multiCutSelection = -2;
                  }},
        MergeCase{"paperNotOfTheModel", [](DriverDevMode& r) { r.dmPublic.dmPaperSize = 300; },
                  kNothing},
        MergeCase{"paperCodeFieldIsNotRead", [](DriverDevMode& r) { r.dmPrivate.paperCode = 294; },
                  kNothing},
        MergeCase{"resolution600Stays", [](DriverDevMode& r) { r.dmPublic.dmPrintQuality = 600; },
                  kNothing},
        MergeCase{"resolutionWithoutYFlagTakesTheEntrysY",
                  [](DriverDevMode& r) {
                      // Without the Y flag the search goes by X = 304 alone and Y is written from
                      // the entry it finds. The incoming 300 is never used, and the record ends at
                      // 304 x 304 as it began.
                      r.dmPublic.dmFields &= ~DM_YRESOLUTION;
                      r.dmPublic.dmYResolution = 300;
                  },
                  kNothing},
        MergeCase{"resolutionWithY300FallsBackToTheXMatch",
                  [](DriverDevMode& r) { r.dmPublic.dmYResolution = 300; }, kNothing},
        MergeCase{"copies0Stay", [](DriverDevMode& r) { r.dmPublic.dmCopies = 0; }, kNothing},
        MergeCase{"copies241Stay", [](DriverDevMode& r) { r.dmPublic.dmCopies = 241; }, kNothing},
        MergeCase{"copies240Taken", [](DriverDevMode& r) { r.dmPublic.dmCopies = 240; },
                  [](DriverDevMode& w) { w.dmPublic.dmCopies = 240; }},
        MergeCase{"copiesWithoutFlagStay",
                  [](DriverDevMode& r) {
                      // 7 lies within the accepted range of 1 to 240, whose edges the cases above
                      // test with 0, 240 and 241, so only the missing flag can keep it out.
                      r.dmPublic.dmCopies = 7;
                      r.dmPublic.dmFields &= ~DM_COPIES;
                  },
                  kNothing},
        MergeCase{"orientation3Stays", [](DriverDevMode& r) { r.dmPublic.dmOrientation = 3; },
                  kNothing},
        MergeCase{"orientationWithoutFlagStays",
                  [](DriverDevMode& r) {
                      // The same value is taken in the next case, where the flag is set.
                      r.dmPublic.dmOrientation = 2;
                      r.dmPublic.dmFields &= ~DM_ORIENTATION;
                  },
                  kNothing},
        MergeCase{"landscapeTaken", [](DriverDevMode& r) { r.dmPublic.dmOrientation = 2; },
                  Landscape},
        MergeCase{"scale0Taken", [](DriverDevMode& r) { r.dmPublic.dmScale = 0; },
                  [](DriverDevMode& w) { w.dmPublic.dmScale = 0; }},
        MergeCase{"scaleWithoutFlagStays",
                  [](DriverDevMode& r) {
                      // Zero is taken when flagged, as the case above shows: the scale has no
                      // check that would refuse it, so the flag alone decides here.
                      r.dmPublic.dmScale = 0;
                      r.dmPublic.dmFields &= ~DM_SCALE;
                  },
                  kNothing},
        MergeCase{"privateSettingsTakenUnchecked",
                  [](DriverDevMode& r) {
                      // Each number in this list differs from the others, so two settings swapped
                      // by the copy would show up. Several are far from usual values, which proves
                      // that no range check applies.
                      PrivateDevMode& p = r.dmPrivate;
                      p.marginCut = 11;
                      p.sharpness = 9;
                      p.sharpnessCoefficient = 12;
                      p.sharpnessOffset = 13;
                      p.density = 14;
                      p.printingMode = 15;
                      p.commandSet = 16;
                      p.printMethod = 17;
                      p.methodOption = 18;
                      p.cutCount = 5;
                      p.cutPosition1 = 19;
                      p.cutPosition2 = 20;
                      p.cutPosition3 = 21;
                      p.multiCutSelection = 22;
                      p.continuousPrint = 23;
                      for (std::size_t i = 0; i < sizeof p.colorAdjust; ++i)
                          p.colorAdjust[i] = static_cast<BYTE>(i + 1);
                      // The product is cut to a byte: index 37 gives 259, stored as 3. Since 7 is
                      // odd, any 256 neighbouring bytes all differ, and a shifted or partial copy
                      // is noticed.
                      for (std::size_t i = 0; i < sizeof p.toneCurves; ++i)
                          p.toneCurves[i] = static_cast<BYTE>(i * 7);
                  },
                  [](DriverDevMode& w) {
                      // These values have to stay equal to the ones in the incoming change above;
                      // altering one list alone makes the byte comparison fail.
                      PrivateDevMode& p = w.dmPrivate;
                      p.marginCut = 11;
                      p.sharpness = 9;
                      p.sharpnessCoefficient = 12;
                      p.sharpnessOffset = 13;
                      p.density = 14;
                      p.printingMode = 15;
                      p.commandSet = 16;
                      p.printMethod = 17;
                      p.methodOption = 18;
                      p.cutCount = 5;
                      p.cutPosition1 = 19;
                      p.cutPosition2 = 20;
                      p.cutPosition3 = 21;
                      p.multiCutSelection = 22;
                      p.continuousPrint = 23;
                      for (std::size_t i = 0; i < sizeof p.colorAdjust; ++i)
                          p.colorAdjust[i] = static_cast<BYTE>(i + 1);
                      for (std::size_t i = 0; i < sizeof p.toneCurves; ++i)
                          p.toneCurves[i] = static_cast<BYTE>(i * 7);
                  }},
        MergeCase{"fieldsNeverTaken",
                  [](DriverDevMode& r) {
                      // Ten bytes are the five UTF-16 characters without a terminator; the rest of
                      // the name field keeps the defaults' content.
                      std::memcpy(r.dmPublic.dmDeviceName, u"Other", 10);
                      // With all flags set, a missing flag cannot be what holds the fields below
                      // back. The flag word itself is not copied either.
                      r.dmPublic.dmFields = 0xFFFFFFFF;
                      // Width and length are derived from the paper number, which is still the
                      // default one, so the incoming sizes have no effect.
                      r.dmPublic.dmPaperLength = 1;
                      r.dmPublic.dmPaperWidth = 2;
                      r.dmPublic.dmDuplex = 3;
                      r.dmPublic.dmCollate = 4;
                      r.dmPublic.dmLogPixels = 5;
                      r.dmPublic.dmMediaType = 6;
                      // These fields, too, follow from paper, orientation and resolution, and come
                      // out of the tables whatever the incoming record says.
                      r.dmPrivate.pageWidthDots = 7;
                      r.dmPrivate.headWidthDots = 8;
                      r.dmPrivate.resolutionCode = 9;
                      r.dmPrivate.halfTurn = 10;
                      r.dmPrivate.presetCutCount = 11;
                      r.dmPrivate.customCutLimit = 12;
                      r.dmPrivate.reserved1 = 13;
                      r.dmPrivate.reserved2[0] = 14;
                  },
                  kNothing},
        MergeCase{"forcedFields",
                  [](DriverDevMode& r) {
                      // These three are set by the merge itself and not taken from the incoming
                      // record, so the defaults' values remain.
                      r.dmPublic.dmDefaultSource = 7;
                      r.dmPublic.dmColor = 1;
                      r.dmPublic.dmTTOption = 3;
                  },
                  kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

// Calling the merge with a null record and size 0 is allowed. It takes nothing, but still puts the
// forced fields back and recomputes the derived ones in the working record.
TEST_F(MergeTest, ForcedFieldsAreRestoredEvenInTheWorkingRecord) {
    DriverDevMode working = FreshDefaults(kScsiDriver);
    // Copied before the working record is damaged, so it holds the state the merge has to bring
    // back.
    const DriverDevMode defaults = working;
    working.dmPublic.dmDefaultSource = 4;
    working.dmPublic.dmColor = 1;
    working.dmPublic.dmTTOption = 2;
    // Not a forced field but a derived one: it returns to its old value because the merge
    // recomputes the paper fields.
    working.dmPrivate.pageWidthDots = 0;
    ASSERT_TRUE(MergeSettings(working, nullptr, 0));
    EXPECT_EQ(Bytes(working), Bytes(defaults));
}

TEST_F(MergeTest, AForeignRecordContributesOrientationAndCopiesOnly) {
    // A record of another driver: its own header words, no private part.
    DEVMODEW foreign{};
    foreign.dmSpecVersion = 0x401;
    foreign.dmDriverVersion = 0x0001;
    foreign.dmSize = sizeof(DEVMODEW);
    // Paper and scale are flagged and filled in, so their absence from the result is due to the
    // foreign header alone.
    foreign.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_SCALE;
    foreign.dmOrientation = 2;
    foreign.dmCopies = 12;
    foreign.dmPaperSize = 294;
    foreign.dmScale = 10;
    DriverDevMode working = FreshDefaults(kUsbDriver);
    DriverDevMode expected = working;
    // Swaps whatever page size the USB defaults hold, so the expectation needs no numbers of its
    // own for that model.
    Landscape(expected);
    expected.dmPublic.dmCopies = 12;
    ASSERT_TRUE(MergeSettings(working, &foreign, sizeof foreign));
    EXPECT_EQ(Bytes(working), Bytes(expected));
}

// Fields, x and y go into the incoming record. The remaining three tell which entry was chosen:
// the code is the entry's position counted from one, times 1000, so entry 3 gives 4000.
struct SearchCase {
    const char* name;
    DWORD fields;
    SHORT x, y;
    SHORT xAfter, yAfter, code;
};

class ResolutionSearch : public MergeTest, public ::testing::WithParamInterface<SearchCase> {};

// Entries: 0 (300, 300), 1 (304, 300), 2 (304, 304), 3 (304, 600).
TEST_P(ResolutionSearch, XDecidesAndYNarrowsOnlyWhenFlagged) {
    const SearchCase& c = GetParam();
    // Built while the shipped tables are in place, so the record starts at 304 x 304. The table
    // with four entries is installed afterwards, and the merge then searches that one.
    DriverDevMode working = FreshDefaults(kScsiDriver);
    // The first 13 words describe the paper and end with the number of entries, here 4. Each group
    // of five after them holds page width, page height, X, Y and the half-turn value.
    SetSettingsModule(
        ResourceTableBuilder()
            .ShippedTables()
            .Words(600, 301, {292,  93,   133, 0,   0, 0, 0, 1, 0, 1, 1592, 1112, 4,  //
                              10,   20,   300, 300, 0,                                //
                              11,   21,   304, 300, 0,                                //
                              1112, 1592, 304, 304, 0,                                //
                              13,   23,   304, 600, 0})
            .Open());
    DriverDevMode incoming = working;
    // Replaces the whole flag word, so paper, orientation, scale and copies are unflagged and only
    // the resolution can change.
    incoming.dmPublic.dmFields = c.fields;
    incoming.dmPublic.dmPrintQuality = c.x;
    incoming.dmPublic.dmYResolution = c.y;
    ASSERT_TRUE(MergeSettings(working, &incoming.dmPublic, kRecordSize));
    EXPECT_EQ(working.dmPublic.dmPrintQuality, c.xAfter);
    EXPECT_EQ(working.dmPublic.dmYResolution, c.yAfter);
    // The recompute step looks the chosen pair up again, so this code and the public pair must
    // name the same entry.
    EXPECT_EQ(working.dmPrivate.resolutionCode, c.code);
}

constexpr DWORD kXY = DM_PRINTQUALITY | DM_YRESOLUTION;
// For 304 x 999 the entries 1, 2 and 3 match in X and none in Y, so the last of them wins: 304 x
// 600, code 4000. Without the Y flag the search stops at entry 1, giving 304 x 300 and code 2000.
// For 600 x 600 no X matches, and the old 304 x 304 stays as entry 2, code 3000.
INSTANTIATE_TEST_SUITE_P(
    Entries, ResolutionSearch,
    ::testing::Values(
        SearchCase{"exactPair", kXY, 304, 600, 304, 600, 4000},
        SearchCase{"exactFirstEntry", kXY, 300, 300, 300, 300, 1000},
        SearchCase{"noYMatchTakesTheLastXMatch", kXY, 304, 999, 304, 600, 4000},
        SearchCase{"withoutYFlagTheFirstXMatch", DM_PRINTQUALITY, 304, 600, 304, 300, 2000},
        SearchCase{"noXMatchStays", kXY, 600, 600, 304, 304, 3000},
        SearchCase{"withoutQualityFlagStays", DM_YRESOLUTION, 300, 300, 304, 304, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeTest, APaperChangeSearchesTheResolutionOfTheNewPaper) {
    // The new paper only offers 300 dpi: the resolution search runs on it, and
    // then the record is consistent with it.
    DriverDevMode working = FreshDefaults(kScsiDriver);
    // Replaces the table of paper 294 by one with a single entry at 300 x 300, so the record's
    // current 304 x 304 does not exist on the new paper.
    SetSettingsModule(ResourceTableBuilder()
                          .ShippedTables()
                          .Words(600, 303,
                                 {294, 158, 233, 0, 0, 0, 0, 0, 2, 3, 1892, 2788, 1,  //
                                  1866, 2752, 300, 300, 0})
                          .Open());
    DriverDevMode incoming = working;
    incoming.dmPublic.dmPaperSize = 294;
    incoming.dmPublic.dmPrintQuality = 300;
    incoming.dmPublic.dmYResolution = 300;
    ASSERT_TRUE(MergeSettings(working, &incoming.dmPublic, kRecordSize));
    EXPECT_EQ(working.dmPrivate.paperCode, 294);
    EXPECT_EQ(working.dmPublic.dmPrintQuality, 300);
    // 1866 is the width in the resolution entry. The paper's own words say 1892, so this shows
    // that the entry decides the page size.
    EXPECT_EQ(working.dmPrivate.pageWidthDots, 1866);
    EXPECT_EQ(working.dmPrivate.resolutionCode, 1000);
}

// The incoming pointer points into the working record, so a value must be read before the merge
// writes over it; otherwise paper 294 and sharpness 2 would be lost.
TEST_F(MergeTest, MergingARecordIntoItselfKeepsItsValidContent) {
    DriverDevMode working = FreshDefaults(kScsiDriver);
    working.dmPublic.dmPaperSize = 294;  // the working record is its own incoming record
    working.dmPrivate.sharpness = 2;
    ASSERT_TRUE(MergeSettings(working, &working.dmPublic, kRecordSize));
    EXPECT_EQ(working.dmPrivate.paperCode, 294);
    EXPECT_EQ(working.dmPrivate.sharpness, 2);
    // Page height of paper 294 in portrait: the derived fields followed the new paper even though
    // both records are the same memory.
    EXPECT_EQ(working.dmPrivate.pageHeightDots, 2788);
}

}  // namespace
}  // namespace luma::settings
