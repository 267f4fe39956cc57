// Where a photo lands on its page. `Fit`: the whole photo, as large as the
// page allows, centred, with white margins where the proportions differ.
// `Fill`: the photo covers the page, the part that overflows cut off evenly
// on both sides, as photo printers do.
#pragma once

#include <optional>
#include <string>

#include "platform/engine.h"

namespace luma::host {

enum class Scaling { Fit, Fill };

// "fit" or "fill"; nothing for any other word.
std::optional<Scaling> ScalingNamed(const std::string& name);

struct Placement {
    RECTL source;  // the part of the image that is drawn
    RECTL dest;    // where it lands on the page
};

// An image of iw × ih on a page of pw × ph dots. An image of the page's
// proportions lands on the whole page either way.
Placement PlaceOnPage(long iw, long ih, long pw, long ph, Scaling scaling);

// Landscape pages for photos wider than tall, as the paper is turned to
// take them; square and taller photos keep the page upright.
inline bool WantsLandscape(long width, long height) { return width > height; }

// A photo on a page of the other orientation is turned a quarter onto it,
// so that it fills the paper as it would its own page; square ones never are.
inline bool TurnsOnto(long width, long height, bool pageLandscape) {
    return width != height && WantsLandscape(width, height) != pageLandscape;
}

}  // namespace luma::host
