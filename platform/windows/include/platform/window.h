// Windows of the headless window model: messages, styles, window slots,
// geometry, focus, painting and mouse capture.
//
// Every window lives on the thread that created it and every operation here
// must be called on that thread (the model is single-threaded, as dialogs
// are). Coordinates are pixels; the "screen" is a virtual desktop whose
// origin is the top left corner of the first top-level window's placement.
// WPARAM is 64-bit unsigned, LPARAM and LRESULT 64-bit signed.
#pragma once

#include "platform/types.h"

// ---- window procedures ----------------------------------------------------
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
// Signed 16-bit coordinates of a mouse message's lParam.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// ---- messages ---------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_USER = 0x0400;

// Key state flags of mouse messages (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual keys of keyboard messages (Shift, Ctrl, Alt are in platform/keyboard.h).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;

// ---- window styles ------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_POPUP = 0x80000000u;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// ---- window slots -------------------------------------------------------------
// GetWindowLongPtrW / SetWindowLongPtrW indexes. Dialog slots (DWLP_*) are
// pointer-sized on this build: DWLP_MSGRESULT 0, DWLP_DLGPROC 8, DWLP_USER 16
// (the 32-bit platform's DWL_MSGRESULT 0, DWL_DLGPROC 4, DWL_USER 8).
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_ID = GWLP_ID;
inline constexpr int GWL_USERDATA = GWLP_USERDATA;
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
// The 32-bit names, mapped to the slots of this build.
inline constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
inline constexpr int DWL_DLGPROC = DWLP_DLGPROC;
inline constexpr int DWL_USER = DWLP_USER;

LUMA_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
LUMA_API LONG_PTR SetWindowLongPtrW(HWND window, int index,
                                    LONG_PTR value);  // returns the old value
// 32-bit forms: the low 32 bits of the slot (styles, ids; pointer slots lose their top half).
LUMA_API LONG GetWindowLongW(HWND window, int index);
LUMA_API LONG SetWindowLongW(HWND window, int index, LONG value);

// ---- window classes and creation ------------------------------------------------
// Window classes the model knows: the dialog class (atom 0x8002, "#32770"),
// the system controls (controls.h) and classes registered here.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HANDLE hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
static_assert(sizeof(WNDCLASSW) == 72);  // 40 on the 32-bit platform
using ATOM = WORD;
LUMA_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
LUMA_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Children get `menu` as their control id.
LUMA_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                              int x, int y, int width, int height, HWND parent, HMENU menu,
                              HINSTANCE instance, LPVOID param);
LUMA_API BOOL DestroyWindow(HWND window);
LUMA_API BOOL IsWindow(HWND window);
LUMA_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LUMA_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam);

// ---- messages ---------------------------------------------------------------------
LUMA_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queued for the window's thread; handled by the running modal loop (or the
// next one) after the current message, in order. FALSE for a bad window.
LUMA_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- relations ----------------------------------------------------------------------
LUMA_API HWND GetParent(HWND window);
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
LUMA_API HWND GetWindow(HWND window, UINT relation);
LUMA_API BOOL IsChild(HWND parent, HWND window);
LUMA_API HWND GetActiveWindow();
// Brings the window's top-level window, with the windows it owns, to the top
// of the z-order and makes it the foreground window (the one a person works
// in). Nothing else makes a window the foreground one: a window shown by a
// process in the background (the spooler's) stays behind until it asks.
LUMA_API BOOL SetForegroundWindow(HWND window);
// The foreground window, or null when there is none (or it has gone).
LUMA_API HWND GetForegroundWindow();

// ---- geometry -------------------------------------------------------------------------
LUMA_API BOOL GetWindowRect(HWND window, LPRECT rect);  // screen pixels, frame included
LUMA_API BOOL GetClientRect(HWND window, LPRECT rect);  // (0, 0, width, height) of the client area
LUMA_API BOOL ScreenToClient(HWND window, LPPOINT point);
LUMA_API BOOL ClientToScreen(HWND window, LPPOINT point);
// Children: x, y in the parent's client pixels. Repaint TRUE invalidates what moved.
LUMA_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;
// Returns whether the window was visible before.
LUMA_API BOOL ShowWindow(HWND window, int command);
LUMA_API BOOL IsWindowVisible(HWND window);

// ---- state and input ----------------------------------------------------------------
// Returns whether the window was disabled before. A disabled window takes no
// keyboard or mouse input; disabling the focused window moves the focus away.
LUMA_API BOOL EnableWindow(HWND window, BOOL enable);
LUMA_API BOOL IsWindowEnabled(HWND window);
// Returns the window that had the focus. WM_KILLFOCUS / WM_SETFOCUS follow,
// and an edit getting the focus sends EN_SETFOCUS, losing it EN_KILLFOCUS.
LUMA_API HWND SetFocus(HWND window);
LUMA_API HWND GetFocus();
// Mouse messages go to the capturing window, with coordinates in its client
// pixels, until ReleaseCapture. WM_CAPTURECHANGED tells the loser.
LUMA_API HWND SetCapture(HWND window);
LUMA_API BOOL ReleaseCapture();
LUMA_API HWND GetCapture();

// ---- text -----------------------------------------------------------------------------------
LUMA_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies at most max − 1 characters and a terminator; returns the count copied.
LUMA_API int GetWindowTextW(HWND window, LPWSTR buffer, int max);
LUMA_API int GetWindowTextLengthW(HWND window);

// ---- painting ---------------------------------------------------------------------------------
// Device contexts come from the drawing family (platform/gdi.h) and draw on
// the model's off-screen picture of the window's top-level window.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);  // 64 on the 32-bit platform
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Adds rect (null: the whole client area) to the window's update region; the
// modal loop sends WM_PAINT when no input or posted message is waiting.
LUMA_API BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
LUMA_API BOOL ValidateRect(HWND window, LPCRECT rect);
// Sends WM_PAINT now when the update region is not empty.
LUMA_API BOOL UpdateWindow(HWND window);
LUMA_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// A DC clipped to the update region; EndPaint validates it.
LUMA_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
LUMA_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC on the whole client area.
LUMA_API HDC GetDC(HWND window);
LUMA_API int ReleaseDC(HWND window, HDC dc);

// ---- sounds ------------------------------------------------------------------------------------
// Recorded (luma::windows::Beeps in platform/ui_automation.h); always TRUE.
// The type is an MB_ICON* value or 0xFFFFFFFF.
LUMA_API BOOL MessageBeep(UINT type);

// ---- notifications ------------------------------------------------------------------------------
// Header of every WM_NOTIFY (24 bytes here, 12 on the 32-bit platform).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
static_assert(sizeof(NMHDR) == 24);
using LPNMHDR = NMHDR*;

// ---- formatting
// ---------------------------------------------------------------------------------- The platform's
// small printf: %d %i %u %x %X %c %s %% with flags '-' and '0', a width and 'l' / 'h' size prefixes
// ignored (every number is a 32-bit int; %s takes a WCHAR string). Writes at most 1024 characters
// and a terminator; returns the count written.
LUMA_API int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
