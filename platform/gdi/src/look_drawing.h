// Drawing pieces shared by the looks of the controls: 3-D edges, fills, text
// in the control's font, greyed text, arrows.
#pragma once

#include <string>

#include "platform/canvas.h"
#include "platform/control_look.h"

namespace luma::gdi::look {

// Window styles the looks read (the control classes' own values).
inline constexpr DWORD kWsBorder = 0x00800000;
inline constexpr DWORD kWsDlgFrame = 0x00400000;
inline constexpr DWORD kWsCaption = 0x00C00000;
inline constexpr DWORD kWsSysMenu = 0x00080000;
inline constexpr DWORD kWsChild = 0x40000000;
inline constexpr DWORD kDsModalFrame = 0x00000080;
inline constexpr DWORD kBsLeftText = 0x0020;
inline constexpr DWORD kBsHorizontalMask = 0x0300;
inline constexpr DWORD kBsLeft = 0x0100;
inline constexpr DWORD kBsRight = 0x0200;
inline constexpr DWORD kBsMultiline = 0x2000;
inline constexpr DWORD kSsTypeMask = 0x001F;
inline constexpr DWORD kSsCenter = 0x01;
inline constexpr DWORD kSsRight = 0x02;
inline constexpr DWORD kSsIcon = 0x03;
inline constexpr DWORD kSsBlackRect = 0x04;
inline constexpr DWORD kSsGrayRect = 0x05;
inline constexpr DWORD kSsWhiteRect = 0x06;
inline constexpr DWORD kSsBlackFrame = 0x07;
inline constexpr DWORD kSsGrayFrame = 0x08;
inline constexpr DWORD kSsWhiteFrame = 0x09;
inline constexpr DWORD kSsSimple = 0x0B;
inline constexpr DWORD kSsLeftNoWordWrap = 0x0C;
inline constexpr DWORD kSsEtchedHorz = 0x10;
inline constexpr DWORD kSsEtchedVert = 0x11;
inline constexpr DWORD kSsEtchedFrame = 0x12;
inline constexpr DWORD kSsNoPrefix = 0x0080;
inline constexpr DWORD kSsCenterImage = 0x0200;
inline constexpr DWORD kSsSunken = 0x1000;
inline constexpr DWORD kEsCenter = 0x0001;
inline constexpr DWORD kEsRight = 0x0002;
inline constexpr DWORD kEsMultiline = 0x0004;
inline constexpr DWORD kEsPassword = 0x0020;
inline constexpr DWORD kTbsVert = 0x0002;
inline constexpr DWORD kTbsTop = 0x0004;
inline constexpr DWORD kTbsBoth = 0x0008;
inline constexpr DWORD kTbsNoTicks = 0x0010;
inline constexpr DWORD kUdsHorz = 0x0040;

COLORREF Sys(int index);
void Fill(HDC dc, const RECT& r, COLORREF color);
void Pixel(HDC dc, int x, int y, COLORREF color);
void HLine(HDC dc, int x0, int x1, int y, COLORREF color);  // x1 exclusive
void VLine(HDC dc, int x, int y0, int y1, COLORREF color);  // y1 exclusive
// A one-pixel ring: top and left in one colour, right and bottom in the other.
void Ring(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
RECT Inset(const RECT& r, int by);
void RaisedEdge(HDC dc, const RECT& r);  // two pixels, a button's
void SunkenEdge(HDC dc, const RECT& r);  // two pixels, an edit's
void Etched(HDC dc, const RECT& r);      // a group box's frame

// Selects the control's font for as long as it lives.
class FontScope {
  public:
    FontScope(HDC dc, const ControlLook& look, bool bold = false);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
    int LineHeight() const { return lineHeight_; }

  private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
    int lineHeight_ = 0;
};

// Text in `color`; greyed text is embossed (white shadow, grey face).
void Text(HDC dc, const std::u16string& text, RECT r, UINT format, COLORREF color);
void ControlText(HDC dc, const std::u16string& text, RECT r, UINT format, bool enabled);
SIZE TextSize(HDC dc, const std::u16string& text, UINT format);

enum class Arrow { Up, Down, Left, Right };
// A solid triangle of `size` pixels base, centred in r.
void DrawArrow(HDC dc, const RECT& r, Arrow arrow, int size, bool enabled);
void FocusRect(HDC dc, const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
void OffsetText(RECT& r, int by);  // a pressed control's caption moves down and right

}  // namespace luma::gdi::look
