/*
 * Checks how a picture is placed on a sheet. PlacingFor turns the scaling keyword, the kind of
 * content and the sizes into a Placing, and PlaceInArea turns that into a source and a destination
 * rectangle. PrintableArea supplies the area from the media's margins. Rectangles are in dots,
 * with right and bottom exclusive.
 */
#include "print_scaling.h"

#include <gtest/gtest.h>

namespace luma::app {
namespace {

bool Same(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Auto fills only for a photo on borderless media and otherwise fits. Auto-fit leaves content that
// already fits at its own size: 1111x1589 equals the page and gives None, while 1111x1600 is 11
// dots too long and gives Fit.
TEST(PrintScaling, EachKeywordAsIppDefinesIt) {
    const RECTL page{0, 0, 1111, 1589};
    struct Case {
        pappl_scaling_t scaling;
        Content content;
        bool borderless;
        long w, h;
        Placing want;
    } cases[] = {
        {PAPPL_SCALING_AUTO, Content::Photo, true, 3000, 2000, Placing::Fill},
        {PAPPL_SCALING_AUTO, Content::Photo, false, 3000, 2000, Placing::Fit},
        {PAPPL_SCALING_AUTO, Content::Page, true, 2513, 3556, Placing::Fit},
        {PAPPL_SCALING_AUTO, Content::Page, false, 500, 500, Placing::Fit},
        {PAPPL_SCALING_AUTO_FIT, Content::Photo, true, 3000, 2000, Placing::Fit},
        {PAPPL_SCALING_AUTO_FIT, Content::Page, true, 1111, 1600, Placing::Fit},
        {PAPPL_SCALING_AUTO_FIT, Content::Photo, true, 800, 600, Placing::None},
        {PAPPL_SCALING_AUTO_FIT, Content::Page, true, 1111, 1589, Placing::None},
        {PAPPL_SCALING_FILL, Content::Page, false, 10, 10, Placing::Fill},
        {PAPPL_SCALING_FIT, Content::Photo, true, 10, 10, Placing::Fit},
        {PAPPL_SCALING_NONE, Content::Photo, true, 3000, 2000, Placing::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacingFor(c.scaling, c.content, c.borderless, c.w, c.h, page), c.want)
            << c.scaling << " " << c.w << "x" << c.h << (c.borderless ? " borderless" : "");
}

TEST(PrintScaling, NoneCentresOneToOneAndCutsAtTheArea) {
    const RECTL area{36, 36, 1075, 1553};  // 1039 × 1517
    // Smaller: all of it, centred.
    auto small = PlaceInArea(400, 300, area, Placing::None);
    // The area leaves 1039 - 400 = 639 and 1517 - 300 = 1217 dots spare; half of each, rounded
    // down, is 319 and 608, counted from the area's corner at 36.
    EXPECT_TRUE(Same(small.source, RECTL{0, 0, 400, 300}));
    EXPECT_TRUE(Same(small.dest, RECTL{36 + 319, 36 + 608, 36 + 319 + 400, 36 + 608 + 300}));
    // Larger: the middle of it, the area's size.
    auto large = PlaceInArea(2513, 3556, area, Placing::None);
    // The surplus is cut evenly from both sides: (2513 - 1039) / 2 = 737 and (3556 - 1517) / 2 =
    // 1019, rounded down.
    EXPECT_TRUE(Same(large.source, RECTL{737, 1019, 737 + 1039, 1019 + 1517}));
    EXPECT_TRUE(Same(large.dest, area));
}

TEST(PrintScaling, FitAndFillOnTheWholePageAreLumetraPrints) {
    const RECTL page{0, 0, 1111, 1589};
    for (auto [placing, scaling] : {std::pair{Placing::Fit, luma::host::Scaling::Fit},
                                    std::pair{Placing::Fill, luma::host::Scaling::Fill}}) {
        auto ours = PlaceInArea(3000, 2000, page, placing);
        auto theirs = luma::host::PlaceOnPage(3000, 2000, 1111, 1589, scaling);
        EXPECT_TRUE(Same(ours.source, theirs.source) && Same(ours.dest, theirs.dest));
    }
    // In a margined area the same, moved in by the margin.
    const RECTL area{36, 36, 1075, 1553};
    auto fit = PlaceInArea(3000, 2000, area, Placing::Fit);
    // PlaceOnPage knows no margins, so it gets the area's size, 1039x1517, as its page; the
    // expected edges are then its own plus 36.
    auto fitted = luma::host::PlaceOnPage(3000, 2000, 1039, 1517, luma::host::Scaling::Fit);
    EXPECT_EQ(fit.dest.left, fitted.dest.left + 36);
    EXPECT_EQ(fit.dest.bottom, fitted.dest.bottom + 36);
}

// Margins are in hundredths of a millimetre, so 300 is 3 mm. The 36 dots come off each side: 1111
// - 36 = 1075 and 1589 - 36 = 1553.
TEST(PrintScaling, TheAreaIsThePageLessTheMargins) {
    pappl_media_col_t media{};
    EXPECT_TRUE(IsBorderless(media));
    EXPECT_TRUE(Same(PrintableArea(1111, 1589, media, 304), RECTL{0, 0, 1111, 1589}));
    media.left_margin = media.right_margin = media.top_margin = media.bottom_margin = 300;
    EXPECT_FALSE(IsBorderless(media));
    // 3 mm at 304 dpi: 35.9 dots.
    EXPECT_TRUE(Same(PrintableArea(1111, 1589, media, 304), RECTL{36, 36, 1075, 1553}));
    // 60000 is 600 mm, far wider than the page of about 93 mm.
    media.left_margin = 60000;  // leaves nothing: the whole page
    EXPECT_TRUE(Same(PrintableArea(1111, 1589, media, 304), RECTL{0, 0, 1111, 1589}));
}

}  // namespace
}  // namespace luma::app
