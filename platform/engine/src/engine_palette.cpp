// Palettes of the graphics engine. A 24-bit device needs no colour table; its
// palette only says in which order the colour bytes lie.
#include <atomic>
#include <new>

#include "engine_objects.h"
#include "platform/engine.h"
#include "platform/error.h"

namespace luma::engine {
namespace detail {

// Creates, queries and deletes palettes whose handles are the addresses of the objects themselves.
// Creation checks the arguments, fills a Palette and enters it in the shared live set; queries and
// deletion look the handle up in that set first. The set is a function-local static, built on
// first use.
LiveSet<Palette>& Palettes() {
    static LiveSet<Palette> palettes;
    return palettes;
}

}  // namespace detail

namespace {
// Tested after the argument checks in EngCreatePalette, so bad arguments still report
// ERROR_INVALID_PARAMETER while the switch is on.
std::atomic<bool> failPalettes{false};
}

void FailPaletteCreation(bool fail) { failPalettes = fail; }

std::optional<PaletteState> QueryPalette(HPALETTE hpal) {
    // Stays empty when the set does not hold the handle; otherwise it is a copy, independent of
    // the palette's later life.
    std::optional<PaletteState> result;
    detail::Palettes().With(reinterpret_cast<detail::Palette*>(hpal),
                            [&](detail::Palette& p) { result = p.state; });
    return result;
}

std::size_t LivePaletteCount() { return detail::Palettes().Count(); }

}  // namespace luma::engine

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                          FLONG flBlue) {
    const bool known =
        iMode == PAL_INDEXED || iMode == PAL_BITFIELDS || iMode == PAL_RGB || iMode == PAL_BGR;
    // Colours are required only for PAL_INDEXED, but the limit applies in every mode: 65536
    // passes, 65537 fails.
    if (!known || (iMode == PAL_INDEXED && (cColors == 0 || !pulColors)) || cColors > 65536) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (luma::engine::failPalettes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* palette = new (std::nothrow) luma::engine::detail::Palette;
    if (!palette) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    palette->state.mode = iMode;
    if (iMode == PAL_INDEXED) palette->state.colors.assign(pulColors, pulColors + cColors);
    if (iMode == PAL_BITFIELDS) {
        palette->state.red = flRed;
        palette->state.green = flGreen;
        palette->state.blue = flBlue;
    }
    // Registered last, so a lookup cannot find a half-filled palette.
    luma::engine::detail::Palettes().Add(palette);
    return reinterpret_cast<HPALETTE>(palette);
}

BOOL EngDeletePalette(HPALETTE hpal) {
    auto* palette = reinterpret_cast<luma::engine::detail::Palette*>(hpal);
    // Only a successful Remove leads to the delete, so a repeated call fails instead of freeing
    // twice.
    if (!luma::engine::detail::Palettes().Remove(palette)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete palette;
    return TRUE;
}
