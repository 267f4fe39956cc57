// Where a photo lands on its page, fitted or filling it.
#include "host/core/page_placement.h"

#include <gtest/gtest.h>

namespace luma::host::testing {
namespace {

struct PlacementCase {
    long iw, ih, pw, ph;
    Scaling scaling;
    RECTL source, dest;
};

bool operator==(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const PlacementCase kCases[] = {
    // A 3:2 photo on paper M portrait (1112 x 1592): fitted it is as wide as
    // the page, with white bands above and below ...
    {300, 200, 1112, 1592, Scaling::Fit, {0, 0, 300, 200}, {0, 425, 1112, 1166}},
    // ... filled, its sides are cut: 200 x 1112 / 1592 = 139.7 columns kept.
    {300, 200, 1112, 1592, Scaling::Fill, {80, 0, 220, 200}, {0, 0, 1112, 1592}},
    // On a landscape page (1592 x 1112) little is cut: 286.3 columns kept.
    {300, 200, 1592, 1112, Scaling::Fill, {7, 0, 293, 200}, {0, 0, 1592, 1112}},
    // A tall photo on a wider page: top and bottom cut.
    {200, 400, 1592, 1112, Scaling::Fill, {0, 130, 200, 270}, {0, 0, 1592, 1112}},
    // The page's proportions: the whole photo on the whole page either way.
    {556, 796, 1112, 1592, Scaling::Fill, {0, 0, 556, 796}, {0, 0, 1112, 1592}},
    {556, 796, 1112, 1592, Scaling::Fit, {0, 0, 556, 796}, {0, 0, 1112, 1592}},
    // One pixel is never cut to nothing.
    {1, 1, 1112, 1592, Scaling::Fill, {0, 0, 1, 1}, {0, 0, 1112, 1592}},
};

TEST(PagePlacement, FitKeepsTheWholePhotoAndFillCoversThePageCroppingEvenly) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.iw) + "x" + std::to_string(c.ih) + " on " +
                     std::to_string(c.pw) + "x" + std::to_string(c.ph) +
                     (c.scaling == Scaling::Fill ? " fill" : " fit"));
        const Placement placed = PlaceOnPage(c.iw, c.ih, c.pw, c.ph, c.scaling);
        EXPECT_TRUE(placed.source == c.source)
            << placed.source.left << "," << placed.source.top << "," << placed.source.right << ","
            << placed.source.bottom;
        EXPECT_TRUE(placed.dest == c.dest) << placed.dest.left << "," << placed.dest.top << ","
                                           << placed.dest.right << "," << placed.dest.bottom;
        // What is cut or left white is shared evenly by both sides, to a pixel.
        EXPECT_LE(std::abs((placed.source.left - 0) - (c.iw - placed.source.right)), 1);
        EXPECT_LE(std::abs((placed.source.top - 0) - (c.ih - placed.source.bottom)), 1);
        EXPECT_LE(std::abs(placed.dest.left - (c.pw - placed.dest.right)), 1);
        EXPECT_LE(std::abs(placed.dest.top - (c.ph - placed.dest.bottom)), 1);
    }
}

TEST(PagePlacement, ScalingIsNamedFitOrFill) {
    EXPECT_EQ(ScalingNamed("fit"), Scaling::Fit);
    EXPECT_EQ(ScalingNamed("fill"), Scaling::Fill);
    EXPECT_EQ(ScalingNamed("auto"), std::nullopt);
    EXPECT_EQ(ScalingNamed(""), std::nullopt);
}

}  // namespace
}  // namespace luma::host::testing
