// The handle table of pens, brushes, fonts and regions, and the stock objects.
#include <cstdint>
#include <map>
#include <set>

#include "device_context.h"
#include "platform/error.h"

namespace luma::gdi::detail {

namespace {

// One record serves all four kinds; kind tells which of pen, brush, font and region holds meaning,
// and the others keep their defaults. The Find functions below check kind before they copy a
// payload out.
struct Object {
    ObjectKind kind;
    // Set for shared objects that live as long as the table; DeleteObject answers TRUE for them
    // and leaves them in place.
    bool stock = false;
    // Counts the selections made through SelectObject. DeleteObject refuses while it is above
    // zero, so an object in use keeps its handle.
    int selections = 0;
    PenData pen;
    BrushData brush;
    FontData font;
    RECT region{};
};

// Handles are plain numbers that key the objects map, not addresses. The stock and sysBrushes maps
// cache handles by index, so repeated requests for one index give the same handle.
struct Table {
    std::map<std::uintptr_t, Object> objects;
    // Grows by 0x10 with each Add and never steps back, so the first handles are 0x10000, 0x10010
    // and 0x10020. A deleted object's number is not handed out again, and a stale handle simply
    // fails the lookup.
    std::uintptr_t next = 0x10000;
    std::map<int, std::uintptr_t> stock;
    std::map<int, std::uintptr_t> sysBrushes;
};

// Built on first use, which spares other static initialisers any dependence on construction order.
// It takes no lock, so callers hold Lock() while they touch the table.
Table& Objects() {
    static Table table;
    return table;
}

// The pointer stays good while other objects are added or erased, since map nodes do not move; it
// dies only when this object itself is erased. A null or unknown handle gives nullptr.
Object* Find(HGDIOBJ handle) {
    auto& table = Objects();
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : &it->second;
}

HGDIOBJ Add(Object object) {
    auto& table = Objects();
    const std::uintptr_t id = table.next;
    table.next += 0x10;
    table.objects.emplace(id, std::move(object));
    return reinterpret_cast<HGDIOBJ>(id);
}

// Starts as a brush, so the brush cases set only their payload while pens and fonts must also
// change kind. The default case relies on IsStockIndex having let through no index but the two
// fonts.
Object StockObject(int which) {
    Object o{ObjectKind::Brush};
    o.stock = true;
    switch (which) {
        case WHITE_BRUSH:
            o.brush.color = RGB(255, 255, 255);
            break;
        case LTGRAY_BRUSH:
            o.brush.color = RGB(192, 192, 192);
            break;
        case GRAY_BRUSH:
            o.brush.color = RGB(128, 128, 128);
            break;
        case DKGRAY_BRUSH:
            o.brush.color = RGB(64, 64, 64);
            break;
        case BLACK_BRUSH:
            o.brush.color = RGB(0, 0, 0);
            break;
        case NULL_BRUSH:
            o.brush.hollow = true;
            break;
        case WHITE_PEN:
            o.kind = ObjectKind::Pen;
            o.pen.color = RGB(255, 255, 255);
            break;
        case BLACK_PEN:
            o.kind = ObjectKind::Pen;
            o.pen.color = RGB(0, 0, 0);
            break;
        case NULL_PEN:
            o.kind = ObjectKind::Pen;
            o.pen.style = PS_NULL;
            break;
        default:  // the fonts: the dialog face at 8 points
            o.kind = ObjectKind::Font;
            o.font.face = u"MS Shell Dlg";
            o.font.height = -11;
            if (which == SYSTEM_FONT) o.font.weight = FW_BOLD;
            break;
    }
    return o;
}

// The range check works because the stock brushes and pens have consecutive indices, from
// WHITE_BRUSH at 0 to NULL_PEN at 8. The two fonts lie outside that run and are named one by one.
bool IsStockIndex(int which) {
    return (which >= WHITE_BRUSH && which <= NULL_PEN) || which == SYSTEM_FONT ||
           which == DEFAULT_GUI_FONT;
}

}  // namespace

// One mutex covers both the object table and the device contexts, as the line functions take it
// too. It is recursive so that a thread already holding it can call another entry point, such as
// GetStockObject.
std::recursive_mutex& Lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Copies the pen out, so the caller's data does not depend on the object's lifetime. On a wrong
// kind or unknown handle it returns false and leaves *out untouched; the three functions below
// follow the same contract.
bool FindPen(HGDIOBJ object, PenData* out) {
    const Object* o = Find(object);
    if (!o || o->kind != ObjectKind::Pen) return false;
    *out = o->pen;
    return true;
}

bool FindBrush(HGDIOBJ object, BrushData* out) {
    const Object* o = Find(object);
    if (!o || o->kind != ObjectKind::Brush) return false;
    *out = o->brush;
    return true;
}

bool FindFont(HGDIOBJ object, FontData* out) {
    const Object* o = Find(object);
    if (!o || o->kind != ObjectKind::Font) return false;
    *out = o->font;
    return true;
}

bool FindRegion(HGDIOBJ object, RECT* out) {
    const Object* o = Find(object);
    if (!o || o->kind != ObjectKind::Region) return false;
    *out = o->region;
    return true;
}

// Pairs with Release: SelectObject retains the incoming object and releases the outgoing one.
// Unknown handles are ignored.
void Retain(HGDIOBJ object) {
    if (Object* o = Find(object)) ++o->selections;
}

void Release(HGDIOBJ object) {
    // The check for zero matters because SelectDefaults installs its objects without Retain, so
    // the first real selection releases a handle that may never have been counted.
    if (Object* o = Find(object); o && o->selections > 0) --o->selections;
}

// Sets the handles and the copied payloads together, because drawing reads the copies
// (StrokeSegment uses penData) and never looks the handle up. Skipping Retain is harmless here:
// the defaults are stock objects, which DeleteObject leaves alone whatever their count.
void SelectDefaults(DeviceContext& dc) {
    auto& s = dc.state;
    s.pen = GetStockObject(BLACK_PEN);
    s.brush = GetStockObject(WHITE_BRUSH);
    s.font = GetStockObject(SYSTEM_FONT);
    FindPen(s.pen, &s.penData);
    FindBrush(s.brush, &s.brushData);
    FindFont(s.font, &s.fontData);
}

}  // namespace luma::gdi::detail

using namespace luma::gdi::detail;

// Creates each stock object on first request and remembers its handle. An index outside the
// supported set gives nullptr without setting a last error.
LUMA_API HGDIOBJ WINAPI GetStockObject(int which) {
    std::lock_guard lock(Lock());
    if (!IsStockIndex(which)) return nullptr;
    auto& table = Objects();
    auto it = table.stock.find(which);
    if (it != table.stock.end()) return reinterpret_cast<HGDIOBJ>(it->second);
    HGDIOBJ handle = Add(StockObject(which));
    table.stock[which] = reinterpret_cast<std::uintptr_t>(handle);
    return handle;
}

LUMA_API HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0 || width > 1000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(Lock());
    Object o{ObjectKind::Pen};
    // The mask drops the top byte of the COLORREF and keeps the three colour bytes, so 0x02112233
    // is stored as 0x112233.
    o.pen = PenData{style, width, color & 0xFFFFFF};
    return static_cast<HPEN>(Add(o));
}

LUMA_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    std::lock_guard lock(Lock());
    Object o{ObjectKind::Brush};
    o.brush.color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Add(o));
}

LUMA_API HFONT WINAPI CreateFontW(int height, int, int, int, int weight, DWORD italic,
                                  DWORD underline, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                  LPCWSTR faceName) {
    if (height < -2000 || height > 2000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(Lock());
    Object o{ObjectKind::Font};
    if (faceName) {
        // A face name holds at most 32 characters, the terminator included.
        for (int i = 0; i < 31 && faceName[i]; ++i) o.font.face.push_back(faceName[i]);
    }
    o.font.height = height;
    // FW_DONTCARE is zero and would otherwise be stored as a real weight.
    o.font.weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
    o.font.italic = italic != 0;
    o.font.underline = underline != 0;
    return static_cast<HFONT>(Add(o));
}

LUMA_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    std::lock_guard lock(Lock());
    Object o{ObjectKind::Region};
    // The platform orders the corners.
    o.region = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
    return static_cast<HRGN>(Add(o));
}

// Puts an object into the slot of its kind and returns the handle that was there, which callers
// keep to restore later. The payload is copied into the device context with the handle, so both
// must change together. Regions take a separate way out.
LUMA_API HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    Object* o = Find(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& s = dc->state;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
        case ObjectKind::Pen:
            previous = s.pen;
            s.pen = object;
            s.penData = o->pen;
            break;
        case ObjectKind::Brush:
            previous = s.brush;
            s.brush = object;
            s.brushData = o->brush;
            break;
        case ObjectKind::Font:
            previous = s.font;
            s.font = object;
            s.fontData = o->font;
            break;
        case ObjectKind::Region:
            // Selecting a region sets the clip and answers the region's complexity.
            s.hasClip = true;
            s.clip = o->region;
            // Leaves before Retain, so a region is never counted as selected. The clip is a copy,
            // and the region may be deleted at once without changing it. The value returned is a
            // small code, not a handle to select back.
            return reinterpret_cast<HGDIOBJ>(
                static_cast<std::uintptr_t>(IsEmpty(o->region) ? NULLREGION : SIMPLEREGION));
    }
    Retain(object);
    Release(previous);
    return previous;
}

LUMA_API BOOL WINAPI DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(Lock());
    Object* o = Find(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Must come before the selection check: stock objects can carry a count as well, and deleting
    // them has to succeed regardless.
    if (o->stock) return TRUE;  // the platform ignores it and says yes
    // The caller has to select something else first; FontScope's destructor keeps to that order.
    // No last error is set here.
    if (o->selections > 0) return FALSE;
    Objects().objects.erase(reinterpret_cast<std::uintptr_t>(object));
    return TRUE;
}

// An index without a case gives 0, which is also the value of black, so the result alone cannot
// reveal an unknown index.
LUMA_API DWORD WINAPI GetSysColor(int index) {
    // The classic desktop scheme.
    switch (index) {
        case COLOR_SCROLLBAR:
            return RGB(212, 208, 200);
        case COLOR_BACKGROUND:
            return RGB(58, 110, 165);
        case COLOR_ACTIVECAPTION:
            return RGB(10, 36, 106);
        case COLOR_INACTIVECAPTION:
            return RGB(128, 128, 128);
        case COLOR_MENU:
            return RGB(212, 208, 200);
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME:
            return RGB(0, 0, 0);
        case COLOR_MENUTEXT:
            return RGB(0, 0, 0);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_CAPTIONTEXT:
            return RGB(255, 255, 255);
        case COLOR_ACTIVEBORDER:
            return RGB(212, 208, 200);
        case COLOR_INACTIVEBORDER:
            return RGB(212, 208, 200);
        case COLOR_APPWORKSPACE:
            return RGB(128, 128, 128);
        case COLOR_HIGHLIGHT:
            return RGB(10, 36, 106);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE:
            return RGB(212, 208, 200);
        case COLOR_BTNSHADOW:
            return RGB(128, 128, 128);
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_INACTIVECAPTIONTEXT:
            return RGB(212, 208, 200);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW:
            return RGB(64, 64, 64);
        case COLOR_3DLIGHT:
            return RGB(212, 208, 200);
        case COLOR_INFOTEXT:
            return RGB(0, 0, 0);
        case COLOR_INFOBK:
            return RGB(255, 255, 225);
        case COLOR_GRADIENTACTIVECAPTION:
            return RGB(166, 202, 240);
        case COLOR_GRADIENTINACTIVECAPTION:
            return RGB(192, 192, 192);
        default:
            return 0;
    }
}

// Creates one brush per index and caches it. An index in range for which GetSysColor has no case
// yields a black brush.
LUMA_API HBRUSH WINAPI GetSysColorBrush(int index) {
    if (index < 0 || index > COLOR_GRADIENTINACTIVECAPTION) return nullptr;
    std::lock_guard lock(Lock());
    auto& table = Objects();
    auto it = table.sysBrushes.find(index);
    if (it != table.sysBrushes.end()) return reinterpret_cast<HBRUSH>(it->second);
    Object o{ObjectKind::Brush};
    // Marked as stock so that a caller's DeleteObject succeeds without effect and the cached
    // handle stays valid for everyone else.
    o.stock = true;
    o.brush.color = GetSysColor(index);
    HGDIOBJ handle = Add(o);
    table.sysBrushes[index] = reinterpret_cast<std::uintptr_t>(handle);
    return static_cast<HBRUSH>(handle);
}

// Computes number * numerator / denominator in 64 bits, so the product of two ints cannot
// overflow. For MulDiv(8, 96, 72) the product is 768, adding half the divisor gives 804, and the
// division yields 11 where truncation would give 10. A result of -1 can be a real quotient or
// signal a failure.
LUMA_API int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long magnitude = product < 0 ? -product : product;
    // Widened before negation, because the smallest int has no positive counterpart in 32 bits.
    const long long divisor = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    // Rounds half away from zero.
    long long result = (magnitude + divisor / 2) / divisor;
    // The sign goes back on after rounding the magnitudes, so MulDiv(-7, 1, 2) gives (7 + 1) / 2 =
    // 4 and then -4.
    if ((product < 0) != (denominator < 0)) result = -result;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}
