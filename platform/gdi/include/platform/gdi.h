// Drawing on device contexts: pens, brushes, fonts, clip regions, lines,
// rectangles, text and device-independent bitmaps, with the platform's names,
// values and pixel rules (rectangles and lines exclude their right/bottom or
// last pixel). Device contexts are made on an off-screen canvas
// (platform/canvas.h) by the window model.
#pragma once

#include "platform/bitmap.h"
#include "platform/engine_types.h"  // the stretch modes BLACKONWHITE..HALFTONE
#include "platform/types.h"

LUMA_DECLARE_HANDLE(HDC);
LUMA_DECLARE_HANDLE(HPEN);
LUMA_DECLARE_HANDLE(HBRUSH);
LUMA_DECLARE_HANDLE(HFONT);
LUMA_DECLARE_HANDLE(HRGN);
// Any of the objects above; they convert to it without a cast.
using HGDIOBJ = void*;

using COLORREF = DWORD;
using LPCOLORREF = COLORREF*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Stretch modes, colour tables and raster operations of StretchDIBits.
inline constexpr ULONG STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr ULONG STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr ULONG STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Region answers.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// DrawTextW formats.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Font weights, character sets and the usual defaults of CreateFontW.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD SHIFTJIS_CHARSET = 128;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD DEFAULT_QUALITY = 0;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline constexpr DWORD DEFAULT_PITCH = 0;
inline constexpr DWORD FF_DONTCARE = 0;

// GetDeviceCaps: the screen runs at 96 dots per inch.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// System colours (GetSysColor, GetSysColorBrush): the classic desktop scheme.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;

// Objects. DeleteObject refuses stock objects and objects still selected.
LUMA_API HGDIOBJ WINAPI GetStockObject(int object);
LUMA_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
LUMA_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
LUMA_API HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation,
                                  int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                                  DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
LUMA_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
LUMA_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
LUMA_API BOOL WINAPI DeleteObject(HGDIOBJ object);
LUMA_API DWORD WINAPI GetSysColor(int index);
LUMA_API HBRUSH WINAPI GetSysColorBrush(int index);

// State of a device context.
LUMA_API int WINAPI SetBkMode(HDC dc, int mode);
LUMA_API int WINAPI GetBkMode(HDC dc);
LUMA_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
LUMA_API COLORREF WINAPI GetBkColor(HDC dc);
LUMA_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
LUMA_API COLORREF WINAPI GetTextColor(HDC dc);
LUMA_API int WINAPI SetStretchBltMode(HDC dc, int mode);
LUMA_API int WINAPI GetStretchBltMode(HDC dc);
LUMA_API int WINAPI SaveDC(HDC dc);
LUMA_API BOOL WINAPI RestoreDC(HDC dc, int savedDC);
LUMA_API int WINAPI GetDeviceCaps(HDC dc, int index);

// Clipping, in the device context's own pixels. SelectClipRgn copies the region
// (null removes the clip); the window's own clip always applies as well.
LUMA_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
LUMA_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
LUMA_API int WINAPI GetClipBox(HDC dc, LPRECT rect);

// Pixels, lines and rectangles.
LUMA_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
LUMA_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
LUMA_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
LUMA_API BOOL WINAPI LineTo(HDC dc, int x, int y);
LUMA_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
LUMA_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
LUMA_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
LUMA_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
LUMA_API int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
LUMA_API BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);

// Device-independent bitmaps: 24-bit BI_RGB sources, bottom-up (positive
// height) or top-down (negative height); a negative destination or source
// extent mirrors.
LUMA_API int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                                  const BITMAPINFO* info, UINT usage, DWORD rop);

// Text. The reference point of TextOutW is the top left of the text cell.
LUMA_API BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
LUMA_API int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
LUMA_API BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);

// a * b / c rounded, as the platform's kernel does it; -1 when c is 0.
LUMA_API int WINAPI MulDiv(int number, int numerator, int denominator);
