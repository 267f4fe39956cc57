#include "host/core/page_placement.h"

#include <algorithm>

#include "host/core/engine_driver.h"

namespace luma::host {

std::optional<Scaling> ScalingNamed(const std::string& name) {
    if (name == "fit") return Scaling::Fit;
    if (name == "fill") return Scaling::Fill;
    return std::nullopt;
}

Placement PlaceOnPage(long iw, long ih, long pw, long ph, Scaling scaling) {
    const RECTL whole{0, 0, static_cast<LONG>(iw), static_cast<LONG>(ih)};
    if (scaling == Scaling::Fit) return {whole, FitAndCentre(iw, ih, pw, ph)};
    // The largest part of the image with the page's proportions, rounded to
    // the nearest pixel, centred; compared in integers as iw/ih against pw/ph.
    const long long w = iw, h = ih;
    long cw = iw, ch = ih;
    if (w * ph > pw * h)
        cw = static_cast<long>((h * pw * 2 + ph) / (2LL * ph));  // wider: sides cut
    else
        ch = static_cast<long>((w * ph * 2 + pw) / (2LL * pw));  // taller: top and bottom cut
    cw = std::clamp(cw, 1L, iw), ch = std::clamp(ch, 1L, ih);
    const long left = (iw - cw) / 2, top = (ih - ch) / 2;
    return {RECTL{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + cw),
                  static_cast<LONG>(top + ch)},
            RECTL{0, 0, static_cast<LONG>(pw), static_cast<LONG>(ph)}};
}

}  // namespace luma::host
