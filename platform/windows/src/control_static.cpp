// Static controls: text, icons, frames and rectangles.
#include "controls_internal.h"
#include "paint_support.h"
#include "platform/controls.h"
#include "platform/resource.h"

namespace luma::windows {
namespace {

struct StaticData : ControlData {
    int iconId = 0;
    bool pressed = false;
};

StaticData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<StaticData>();
    return static_cast<StaticData&>(*w.data);
}

const void* IconBits(const Window& w, int iconId, std::size_t* size) {
    *size = 0;
    if (!iconId) return nullptr;
    HINSTANCE module = w.instance;
    if (!module)
        for (const Window* at = &w; at; at = at->parent ? W(at->parent) : nullptr)
            if (at->instance) {
                module = at->instance;
                break;
            }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3));
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

}  // namespace

int StaticIconId(const Window& w) {
    if (w.className != WC_STATICW || !w.data) return 0;
    return static_cast<const StaticData&>(*w.data).iconId;
}

void SetStaticIcon(Window& w, int iconId) { Data(w).iconId = iconId; }

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE: Data(*w); return 0;
        case STM_GETICON: return Data(*w).iconId;
        case STM_SETICON:
            Data(*w).iconId = static_cast<int>(wParam);
            Invalidate(*w);
            return 0;
        case WM_LBUTTONDOWN:
            Data(*w).pressed = true;
            SetCapture(window);
            return 0;
        case WM_LBUTTONUP:
            if (Data(*w).pressed) {
                Data(*w).pressed = false;
                ReleaseCapture();
                if (w->style & SS_NOTIFY) NotifyParent(*w, STN_CLICKED);
            }
            return 0;
        case WM_ENABLE: Invalidate(*w); return 0;
        case WM_PAINT: {
            gdi::ControlLook look{};
            bool icon = (w->style & SS_TYPEMASK) == SS_ICON;
            look.kind = icon ? gdi::ControlKind::Icon : gdi::ControlKind::Static;
            look.rect = ClientRect(*w);
            look.text = w->text;
            look.enabled = IsEnabledChain(*w);
            look.style = w->style;
            look.fontFace = DialogFontFace(*w, &look.fontPointSize);
            if (icon) {
                look.iconId = Data(*w).iconId;
                look.iconBits = IconBits(*w, look.iconId, &look.iconSize);
            }
            PaintLook(window, look);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace luma::windows
