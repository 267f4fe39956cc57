/*
 * Works out which part of some content is drawn and where it lands on the page, all in dots.
 * PlaceForJob runs the chain: the media's margins give the printable area, print-scaling and the
 * content's kind give a Placing, and PlaceInArea turns both into source and destination
 * rectangles. Nothing is kept between calls.
 */
#include "print_scaling.h"

#include <algorithm>
#include <cmath>

namespace luma::app {
namespace {

// An inch is 2540 hundredths of a millimetre: a margin of 300 at 304 dpi is 35.9, rounded to 36
// dots.
LONG Dots(int hundredthsMm, int dpi) {
    return static_cast<LONG>(std::lround(hundredthsMm * static_cast<double>(dpi) / 2540.0));
}

}  // namespace

bool IsBorderless(const pappl_media_col_t& media) {
    return media.left_margin == 0 && media.right_margin == 0 && media.top_margin == 0 &&
           media.bottom_margin == 0;
}

// Each margin is rounded by itself. A page 1824 dots wide with side margins of 300 at 304 dpi has
// an area from 36 to 1788.
RECTL PrintableArea(long pageWidth, long pageHeight, const pappl_media_col_t& media, int dpi) {
    RECTL area{Dots(media.left_margin, dpi), Dots(media.top_margin, dpi),
               static_cast<LONG>(pageWidth) - Dots(media.right_margin, dpi),
               static_cast<LONG>(pageHeight) - Dots(media.bottom_margin, dpi)};
    // Margins that leave nothing print on the whole page.
    if (area.right <= area.left || area.bottom <= area.top)
        area = RECTL{0, 0, static_cast<LONG>(pageWidth), static_cast<LONG>(pageHeight)};
    return area;
}

Placing PlacingFor(pappl_scaling_t scaling, Content content, bool borderless, long cw, long ch,
                   const RECTL& area) {
    switch (scaling) {
        case PAPPL_SCALING_FILL:
            return Placing::Fill;
        case PAPPL_SCALING_FIT:
            return Placing::Fit;
        case PAPPL_SCALING_NONE:
            return Placing::None;
        case PAPPL_SCALING_AUTO_FIT:
            // One side too long is enough for Fit. Content exactly as large as the area stays
            // unscaled.
            return cw > area.right - area.left || ch > area.bottom - area.top ? Placing::Fit
                                                                              : Placing::None;
        default:  // auto
            return content == Content::Photo && borderless ? Placing::Fill : Placing::Fit;
    }
}

luma::host::Placement PlaceInArea(long cw, long ch, const RECTL& area, Placing placing) {
    const long aw = area.right - area.left, ah = area.bottom - area.top;
    luma::host::Placement placed;
    if (placing == Placing::None) {
        // Centred one to one; what lies beyond the area is not drawn.
        const long w = std::min(cw, aw), h = std::min(ch, ah);
        // Content 1000 dots wide in an area of 800 gives w = 800 and sx = 100, so source columns
        // 100 to 900 are drawn from the area's left edge. Content 600 wide is drawn whole, 100
        // dots in. An odd dot left over falls to the right or bottom.
        const LONG sx = static_cast<LONG>((cw - w) / 2), sy = static_cast<LONG>((ch - h) / 2);
        const LONG dx = area.left + static_cast<LONG>((aw - w) / 2);
        const LONG dy = area.top + static_cast<LONG>((ah - h) / 2);
        placed.source = RECTL{sx, sy, sx + static_cast<LONG>(w), sy + static_cast<LONG>(h)};
        placed.dest = RECTL{dx, dy, dx + static_cast<LONG>(w), dy + static_cast<LONG>(h)};
        return placed;
    }
    placed = luma::host::PlaceOnPage(
        cw, ch, aw, ah,
        placing == Placing::Fit ? luma::host::Scaling::Fit : luma::host::Scaling::Fill);
    // PlaceOnPage was given only the area's size, so its result counts from the area's corner.
    // Only the destination moves; the source stays in the content's own dots.
    placed.dest.left += area.left;
    placed.dest.right += area.left;
    placed.dest.top += area.top;
    placed.dest.bottom += area.top;
    return placed;
}

// Only the first of the two resolution values is used, and zero or less falls back to 304.
int ResolutionOf(const pappl_pr_options_t& options) {
    return options.printer_resolution[0] > 0 ? options.printer_resolution[0] : 304;
}

luma::host::Placement PlaceForJob(const pappl_pr_options_t& options, Content content, long cw,
                                  long ch, SIZEL page) {
    const RECTL area = PrintableArea(page.cx, page.cy, options.media, ResolutionOf(options));
    return PlaceInArea(
        cw, ch, area,
        PlacingFor(options.print_scaling, content, IsBorderless(options.media), cw, ch, area));
}

}  // namespace luma::app
