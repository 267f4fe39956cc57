// How each standard control looks: the window model describes a control and
// PaintControl draws it as a classic desktop dialog shows it (3-D buttons,
// sunken edits, check marks, radio dots, group frames, combo arrows, up-down
// arrows, track bars, tab strips, the dialog face), greyed when disabled and
// with a dotted focus rectangle when it has the focus.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace luma::gdi {

enum class ControlKind {
    Static,
    Icon,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Edit,
    ComboList,
    UpDown,
    TrackBar,
    TabStrip,
    DialogFrame,
    Custom
};

struct ControlLook {
    ControlKind kind;
    RECT rect;            // client pixels of the window being painted
    std::u16string text;  // caption / edit text / combo selection
    bool enabled = true, focused = false, checked = false, pressed = false, readOnly = false,
         isDefault = false;
    int rangeMin = 0, rangeMax = 0, pos = 0;  // track bar, up-down
    std::vector<std::u16string> tabs;
    int currentTab = 0;  // tab strip
    int iconId = 0;
    const void* iconBits =
        nullptr;      // icon DIB from resources: BITMAPINFOHEADER + 24-bit bottom-up pixels
    DWORD style = 0;  // the control's window style (alignment...)
    std::u16string fontFace;
    int fontPointSize = 8;
    // Added fields.
    std::size_t iconSize = 0;      // bytes at iconBits; 0: as large as its header says
    int tickFrequency = 1;         // track bar ticks (TBM_SETTICFREQ); 0 or less: ends only
    int pressedPart = 0;           // up-down: 1 upper/right arrow pressed, -1 lower/left, 0 none
    bool active = true;            // dialog frame: caption drawn in the active colours
    int selStart = 0, selEnd = 0;  // edit: selection shown while focused (-1: to the end); no caret
};

// Paints one control onto a device context the window model made. A combo
// box's rect may be its dropped-down size; only the selection field is drawn
// (ComboFieldHeight high).
void PaintControl(HDC dc, const ControlLook& look);

// Geometry the window model needs for hit tests, matching what PaintControl draws.
int ComboFieldHeight(const std::u16string& face, int pointSize);
std::vector<RECT> TabStripItemRects(const ControlLook& look);  // one per tab, current one raised
RECT TrackBarThumbRect(const ControlLook& look);
// The track bar position nearest to a point (a drag), within the range.
int TrackBarPositionAt(const ControlLook& look, POINT point);

// The size of the caption bar and borders a DialogFrame adds around the
// client area, so that the window model can place the client on the canvas.
struct FrameMetrics {
    int border;         // each side
    int captionHeight;  // above the client, inside the top border
};
FrameMetrics DialogFrameMetrics(DWORD style);
// Where a DialogFrame of that style draws its close button (the caption's ×)
// within `frame`; empty when it has none.
RECT DialogFrameCloseButton(const RECT& frame, DWORD style);

// Message-box icons (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK), 32 x 32 pixels with their top left at (x, y).
void PaintMessageBoxIcon(HDC dc, int x, int y, UINT iconStyle);

}  // namespace luma::gdi
