/*
 * Checks the conversions between PAPPL's job options and the driver's settings, in both
 * directions. Papers get media names and are found again from a job's media; a settings record
 * becomes the vendor options offered, and a job's vendor values become print choices. Records are
 * built by hand and jobs come from the IppChoices fixture, so no printer or running PAPPL system
 * is needed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "error/error.h"
#include "job_settings.h"
#include "paper_media.h"
#include "vendor_options.h"

namespace luma::app {
namespace {

// Sizes are in tenths of a millimetre: 1485 is written 148.5, while 1580 is written 158 with no
// decimal. Names are put in lower case, a space or slash becomes a hyphen, and an empty name
// becomes "paper".
TEST(PaperMedia, NamesAreSelfDescribingPwgNames) {
    struct Case {
        const char* paper;
        int width, length;
        const char* pwg;
    } cases[] = {
        {"W", 1580, 2330, "om_w_158x233mm"},    {"Postcard", 1060, 1580, "om_postcard_106x158mm"},
        {"M", 930, 1330, "om_m_93x133mm"},      {"A 5/x", 1485, 2100, "om_a-5-x_148.5x210mm"},
        {"", 1000, 1000, "om_paper_100x100mm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PwgMediaName(c.paper, c.width, c.length), c.pwg) << c.paper;
}

// The papers' sizes are in tenths of a millimetre, the size asked for in hundredths, so 1580 and
// 15800 are the same width.
TEST(PaperMedia, APaperIsFoundByNameElseBySizeWithinHalfAMillimetre) {
    std::vector<PaperMedia> papers{{292, "L", 1060, 1580, "om_l_106x158mm"},
                                   {296, "Postcard", 1060, 1580, "om_postcard_106x158mm"},
                                   {294, "W", 1580, 2330, "om_w_158x233mm"}};
    // The name tells two papers of one size apart.
    EXPECT_EQ(FindPaper(papers, "om_postcard_106x158mm", 10600, 15800)->code, 296);
    // The name is unknown, so the size decides: 15850 is exactly 0.5 mm over and 23280 is 0.2 mm
    // under, both still within the limit.
    EXPECT_EQ(FindPaper(papers, "custom_x_158x233mm", 15850, 23280)->code, 294);
    // With neither name nor size matching, the result is null, not the nearest paper.
    EXPECT_EQ(FindPaper(papers, "na_letter_8.5x11in", 21590, 27940), nullptr);
    EXPECT_EQ(FindPaper(papers, "custom_x", 15860, 23300), nullptr);  // 0.6 mm off
}

// Fields not set here stay zero, so the printing mode reads as "normal" and the sharpness
// coefficient and offset as 0.
luma::host::DriverDevMode Record(SHORT density, SHORT marginCut, SHORT sharpness, SHORT multiCut) {
    luma::host::DriverDevMode record;
    std::memset(&record, 0, sizeof record);
    record.dmPrivate.density = density;
    record.dmPrivate.marginCut = marginCut;
    record.dmPrivate.sharpness = sharpness;
    record.dmPrivate.multiCutSelection = multiCut;
    record.dmPrivate.presetCutCount = 2;  // a paper with both presets
    return record;
}

// The pointer leads into the vector passed in and is valid only as long as that vector. Null means
// that the option is not offered.
const VendorOption* Find(const std::vector<VendorOption>& options, const std::string& name) {
    for (const auto& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

TEST(VendorOptions, OnlyWhatTheModelOffersWithTheRecordsValuesAsDefaults) {
    auto scsi = VendorOptionsFor(Record(1, 0, 3, 2));
    ASSERT_NE(Find(scsi, kDensity), nullptr);
    EXPECT_EQ(Find(scsi, kDensity)->defaultValue, "photo");
    EXPECT_EQ(Find(scsi, kMarginCut)->defaultValue, "false");
    EXPECT_EQ(Find(scsi, kSharpness)->defaultValue, "user");
    EXPECT_EQ(Find(scsi, kMultiCut)->defaultValue, "3-parts");
    EXPECT_EQ(Find(scsi, kSharpnessCoefficient)->high, 31);
    EXPECT_EQ(Find(scsi, kSharpnessOffset)->high, 15);

    // A record keeps user-definition values unchecked; the defaults offered
    // stay within the ranges offered.
    auto wild = Record(1, 0, 3, 0);
    // Both values lie outside their ranges on opposite sides: 30060 comes down to 31 and -12800
    // comes up to 0.
    wild.dmPrivate.sharpnessCoefficient = 30060;
    wild.dmPrivate.sharpnessOffset = -12800;
    auto offered = VendorOptionsFor(wild);
    EXPECT_EQ(Find(offered, kSharpnessCoefficient)->defaultValue, "31");
    EXPECT_EQ(Find(offered, kSharpnessOffset)->defaultValue, "0");

    // A density or margin cut of -1 removes the option altogether, whereas a multi-cut of -2 keeps
    // the option and only changes its default.
    auto without = VendorOptionsFor(Record(-1, -1, 1, -2));
    EXPECT_EQ(Find(without, kDensity), nullptr);
    EXPECT_EQ(Find(without, kMarginCut), nullptr);
    EXPECT_EQ(Find(without, kMultiCut)->defaultValue, "none");  // a custom division is no preset
    auto noPresets = Record(1, 0, 1, 1);
    noPresets.dmPrivate.presetCutCount = 0;
    // The temporary vector lives until the comparison is done, so the pointer Find returns into it
    // is still valid. Selection 1 exceeds the preset count of 0, hence "none".
    EXPECT_EQ(Find(VendorOptionsFor(noPresets), kMultiCut)->defaultValue, "none")
        << "nor is a preset the paper does not have";
}

// Holds a job for one copy on the only paper known, W. A test changes options_ first and then
// calls Choices, which converts whatever is there at that moment.
class IppChoices : public ::testing::Test {
  protected:
    void SetUp() override {
        // The zeroing also gives an empty vendor list (count 0, null pointer), which cupsAddOption
        // needs to start a new one and cupsFreeOptions accepts when nothing was added.
        std::memset(&options_, 0, sizeof options_);
        std::strcpy(options_.media.size_name, "om_w_158x233mm");
        options_.media.size_width = 15800;
        options_.media.size_length = 23300;
        options_.copies = 1;
        options_.print_scaling = PAPPL_SCALING_AUTO;
    }
    void TearDown() override { cupsFreeOptions(options_.num_vendor, options_.vendor); }
    void Vendor(const char* name, const char* value) {
        // Adding may move the array, so the count and the pointer must both be taken back. A name
        // already present has its value replaced.
        options_.num_vendor = cupsAddOption(name, value, options_.num_vendor, &options_.vendor);
    }
    luma::host::PrintOptions Choices() { return ChoicesFromIpp(nullptr, options_, papers_); }

    pappl_pr_options_t options_;
    std::vector<PaperMedia> papers_{{294, "W", 1580, 2330, "om_w_158x233mm"}};
};

TEST_F(IppChoices, MediaAndCopiesBecomeThePrintOptions) {
    options_.copies = 3;
    luma::host::PrintOptions choices = Choices();
    EXPECT_EQ(choices.paper, "W");
    EXPECT_EQ(choices.copies, 3);
    // Without the job's own orientation-requested the photo decides.
    EXPECT_FALSE(choices.landscape);
    EXPECT_FALSE(choices.portrait);
    std::strcpy(options_.media.size_name, "na_letter_8.5x11in");
    // The width must change along with the name: with W's size left in place, the lookup by size
    // would still find W.
    options_.media.size_width = 21590;
    EXPECT_THROW(Choices(), luma::Error);
}

TEST_F(IppChoices, VendorValuesBecomeTheDriversChoices) {
    Vendor(kSharpness, "user");
    Vendor(kSharpnessCoefficient, "12");
    Vendor(kSharpnessOffset, "7");
    Vendor(kMultiCut, "3-parts");
    Vendor(kDensity, "photo");
    Vendor(kPrintingMode, "id");
    Vendor(kMarginCut, "false");
    Vendor(kColorAdjustment, "true");
    luma::host::PrintOptions choices = Choices();
    // The coefficient and the offset are joined into one setting, "12:7", and "3-parts" is cut
    // down to "3".
    EXPECT_EQ(choices.sharpness, "12:7");
    EXPECT_EQ(choices.cut, "3");
    EXPECT_EQ(choices.density, "photo");
    EXPECT_EQ(choices.printingMode, 1);
    EXPECT_EQ(choices.marginCut, false);
    EXPECT_EQ(choices.colorAdjustment, true);
}

TEST_F(IppChoices, ValuesOutsideTheChoicesAreRefused) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{kSharpness, "sharpest"}, {kMultiCut, "4-parts"},        {kPrintingMode, "draft"},
                 {kMarginCut, "maybe"},    {kSharpnessCoefficient, "32"}, {kSharpnessOffset, "-1"}};
    for (const Case& c : cases) {
        // Each case starts from an empty list, so a bad value from the case before cannot cause
        // the throw. Count and pointer are reset because cupsFreeOptions leaves them pointing at
        // freed memory.
        cupsFreeOptions(options_.num_vendor, options_.vendor);
        options_.num_vendor = 0;
        options_.vendor = nullptr;
        // Puts the coefficient and offset cases in a user definition. In the "sharpest" case the
        // next call replaces this value.
        Vendor(kSharpness, "user");
        Vendor(c.name, c.value);
        EXPECT_THROW(Choices(), luma::Error) << c.name << "=" << c.value;
    }
}

}  // namespace
}  // namespace luma::app
