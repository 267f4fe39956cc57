// Painting helpers shared by the control classes.
#pragma once

#include <string>

#include "model.h"
#include "platform/control_look.h"

namespace luma::windows {

// BeginPaint, PaintControl with the look, EndPaint.
void PaintLook(HWND window, const gdi::ControlLook& look);
// The font of the dialog the window belongs to.
std::u16string DialogFontFace(const Window& w, int* pointSize);
bool HasPendingPaint();

}  // namespace luma::windows
