// The four preview strips of the colour dialogs: red, green, blue and grey
// ramps (bitmap files carried as resources of type 2000, ids 143..146), each
// passed through a part of the colour engine and stretched into its frame.
#pragma once

#include <array>
#include <functional>

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace luma::ui {

inline constexpr int kPreviewBitmapType = 2000;
inline constexpr std::array<int, 4> kPreviewBitmapIds = {143, 144, 145, 146};

// Changes a copy of a strip's pixels in place: header and pixels behind it.
using StripFilter = std::function<void(const BITMAPINFOHEADER* header)>;

// Draws strip k into frames[k]. A strip whose resource is missing, or whose
// header does not describe a 24-bit bitmap that fits inside the resource, is
// left out: its pixels would be read from beyond the resource.
void DrawPreviewStrips(HDC dc, const std::array<RECT, 4>& frames, const StripFilter& filter);

}  // namespace luma::ui
