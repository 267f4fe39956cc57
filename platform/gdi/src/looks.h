// One painter per control kind.
#pragma once

#include "platform/control_look.h"

namespace luma::gdi::look {

// Declares the painters that PaintControl chooses from by control kind. Each draws one look into
// the given context; clipping to the control's rectangle and restoring the context afterwards are
// left to PaintControl.
void PaintPushButton(HDC dc, const ControlLook& look);
void PaintCheckBox(HDC dc, const ControlLook& look);
void PaintRadioButton(HDC dc, const ControlLook& look);
void PaintGroupBox(HDC dc, const ControlLook& look);
void PaintEdit(HDC dc, const ControlLook& look);
void PaintCombo(HDC dc, const ControlLook& look);
void PaintUpDown(HDC dc, const ControlLook& look);
void PaintTrackBar(HDC dc, const ControlLook& look);
void PaintTabStrip(HDC dc, const ControlLook& look);
void PaintStatic(HDC dc, const ControlLook& look);
void PaintIcon(HDC dc, const ControlLook& look);
void PaintDialogFrame(HDC dc, const ControlLook& look);

}  // namespace luma::gdi::look
