// The paint cycle: update regions, WM_PAINT when the loop is idle, device
// contexts on the top-level window's picture, and pictures for automation.
#include <algorithm>
#include <map>

#include "model.h"
#include "paint_support.h"
#include "platform/control_look.h"
#include "platform/gdi.h"

using namespace luma::windows;
namespace gdi = luma::gdi;

namespace {

// Keeps one update rectangle per window, in client coordinates: InvalidateRect grows it, while
// BeginPaint and ValidateRect can empty it. PaintPending walks the visible windows and sends
// WM_PAINT where the rectangle is not empty; the handler's BeginPaint takes it and returns a
// context clipped to it. All windows of a tree draw into the canvas of their top-level window, so
// paint order settles overlap: a parent first, then its children in list order. Contexts from
// BeginPaint and GetDC stay in a map until EndPaint or ReleaseDC, and while the map has entries an
// existing canvas is not replaced.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Disjoint inputs would give an inverted rectangle, so they become all zeros: {0,0,10,10} and
// {20,0,30,10} first give left 20, right 10.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (Empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

// The bounding box, which may cover pixels of neither input: {0,0,10,10} and {50,50,60,60} give
// {0,0,60,60}. Empty inputs are skipped, or a zero rectangle would drag the corner to 0,0.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

struct DcRecord {
    HWND window;
};
std::map<HDC, DcRecord>& Dcs() {
    static std::map<HDC, DcRecord> dcs;
    return dcs;
}

gdi::Canvas* EnsureCanvas(Window& top) {
    int width = std::max<LONG>(top.rect.right - top.rect.left, 1);
    int height = std::max<LONG>(top.rect.bottom - top.rect.top, 1);
    if (!top.canvas || top.canvas->width != width || top.canvas->height != height) {
        // The map holds contexts of every window, so an open one anywhere keeps the old size in
        // use until a later call finds the map empty.
        if (!Dcs().empty() && top.canvas)
            return top.canvas.get();  // not while a context draws on it
        top.canvas = std::make_unique<gdi::Canvas>(width, height, RGB(212, 208, 200));
        // A new canvas holds nothing but the fill colour; the flag gets the frame drawn and,
        // through PaintFrame, the contents invalidated.
        top.frameDirty = true;
    }
    return top.canvas.get();
}

// The visible part of w's client area, in canvas pixels of its top-level window.
RECT VisibleClientInCanvas(const Window& w) {
    POINT o = ClientOriginInTop(w);
    RECT c = ClientRect(w);
    RECT r = Offset(c, o.x, o.y);
    // Each ancestor's client area cuts the result: a child reaching 20 pixels past its parent's
    // right edge loses those 20. Overlapping siblings are not subtracted.
    for (const Window* at = w.parent ? W(w.parent) : nullptr; at;
         at = at->parent ? W(at->parent) : nullptr) {
        POINT po = ClientOriginInTop(*at);
        r = Intersect(r, Offset(ClientRect(*at), po.x, po.y));
    }
    return r;
}

// clipClient is in client coordinates, and null means the whole visible client area. The caller
// must give the context back through EndPaint or ReleaseDC, or the map stays filled and no canvas
// can change its size.
HDC MakeDc(Window& w, const RECT* clipClient) {
    Window* top = W(TopLevelOf(w.handle));
    if (!top) return nullptr;
    gdi::Canvas* canvas = EnsureCanvas(*top);
    if (!canvas) return nullptr;
    POINT o = ClientOriginInTop(w);
    RECT clip = VisibleClientInCanvas(w);
    if (clipClient) clip = Intersect(clip, Offset(*clipClient, o.x, o.y));
    HDC dc = gdi::CreateCanvasDC(*canvas, o, clip);
    if (dc) Dcs()[dc] = DcRecord{w.handle};
    return dc;
}

void PaintFrame(Window& top) {
    gdi::Canvas* canvas = EnsureCanvas(top);
    if (!canvas) return;
    // Cleared after EnsureCanvas, which sets it for a new canvas; in the other order the frame
    // would be painted again on the next pass.
    top.frameDirty = false;
    HDC dc = gdi::CreateCanvasDC(*canvas, POINT{0, 0}, RECT{0, 0, canvas->width, canvas->height});
    if (!dc) return;
    gdi::ControlLook look{};
    look.kind = gdi::ControlKind::DialogFrame;
    look.rect = RECT{0, 0, canvas->width, canvas->height};
    look.text = top.text;
    look.style = top.style;
    look.fontFace = top.fontFace;
    look.fontPointSize = top.fontPointSize;
    look.active = Model::Get().TopmostVisible() == top.handle;
    gdi::PaintControl(dc, look);
    gdi::DeleteCanvasDC(dc);
    // The frame look gets the whole canvas as its rectangle, client area included, so the contents
    // have to be painted after it.
    InvalidateRect(top.handle, nullptr, TRUE);
}

void PaintTree(HWND handle) {
    Window* w = W(handle);
    if (!w || !(w->style & WS_VISIBLE)) return;
    // The painting flag keeps a nested walk, such as UpdateWindow called inside the WM_PAINT
    // handler, from sending the message to this window again.
    if (!Empty(w->update) && !w->painting) {
        w->painting = true;
        SendMessageW(handle, WM_PAINT, 0, 0);
        // The handler may have destroyed the window, so the old pointer is not used after the
        // message.
        if ((w = W(handle)) == nullptr) return;
        w->painting = false;
        w->update = RECT{0, 0, 0, 0};  // a window that did not paint is valid all the same
        w->erase = false;
    }
    // A copy, because paint handlers may change the child list during the walk. A handle that has
    // gone is skipped at the top of the call.
    auto children = w->children;
    for (HWND child : children) PaintTree(child);
}

}  // namespace

namespace luma::windows {

void PaintPending() {
    for (HWND top : Model::Get().TopLevels()) {
        Window* w = W(top);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        // The frame goes first: it invalidates the client area, which PaintTree then paints in the
        // same pass.
        if (w->frameDirty || !w->canvas) PaintFrame(*w);
        PaintTree(top);
    }
}

bool HasPendingPaint() {
    std::function<bool(HWND)> pending = [&](HWND h) {
        Window* w = W(h);
        // Hidden windows end the search just as they end PaintTree, so updates beneath them do not
        // count as work to do.
        if (!w || !(w->style & WS_VISIBLE)) return false;
        if (!Empty(w->update)) return true;
        for (HWND c : w->children)
            if (pending(c)) return true;
        return false;
    };
    for (HWND top : Model::Get().TopLevels()) {
        Window* w = W(top);
        if (w && (w->style & WS_VISIBLE) && (w->frameDirty || pending(top))) return true;
    }
    return false;
}

void PaintLook(HWND window, const gdi::ControlLook& look) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) gdi::PaintControl(dc, look);
    EndPaint(window, &ps);
}

std::u16string DialogFontFace(const Window& w, int* pointSize) {
    // The search starts at w itself and the nearest dialog wins.
    for (const Window* at = &w; at; at = at->parent ? W(at->parent) : nullptr)
        if (at->isDialog) {
            *pointSize = at->fontPointSize;
            return at->fontFace;
        }
    *pointSize = 8;
    return u"MS Shell Dlg";
}

bool RenderTopmost(Picture& out, std::string* error) {
    // Paints first so that the picture shows updates still waiting. On failure the out picture is
    // left untouched.
    PaintPending();
    Window* top = W(Model::Get().TopmostVisible());
    if (!top || !top->canvas) {
        if (error) *error = "no window is open";
        return false;
    }
    out.width = top->canvas->width;
    out.height = top->canvas->height;
    out.rgb = top->canvas->rgb;
    return true;
}

bool WriteTopmostPng(const std::string& path, std::string* error) {
    PaintPending();
    Window* top = W(Model::Get().TopmostVisible());
    if (!top || !top->canvas) {
        if (error) *error = "no window is open";
        return false;
    }
    return gdi::WritePng(*top->canvas, path, error);
}

}  // namespace luma::windows

namespace {
// The window and its children, without the siblings above it.
void InvalidateSelf(HWND window, LPCRECT rect, BOOL erase) {
    Window* w = W(window);
    if (!w) return;
    RECT client = ClientRect(*w);
    // No sibling pass is needed here: the siblings that matter are found by the caller.
    RECT r = rect ? Intersect(*rect, client) : client;
    if (Empty(r)) return;
    w->update = Union(w->update, r);
    if (erase) w->erase = true;
    if (w->style & WS_CLIPCHILDREN) return;
    for (HWND child : w->children) {
        Window* c = W(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // Child rectangles are in the parent's client coordinates. For a child at {20,30,80,90}
        // with a left and top inset of 2, the part {20,30,80,90} becomes {-2,-2,58,58}, and the
        // nested call cuts it to the child's client area.
        RECT part = Intersect(r, c->rect);
        if (Empty(part)) continue;
        RECT inChild =
            Offset(part, -c->rect.left - c->clientInset.left, -c->rect.top - c->clientInset.top);
        InvalidateSelf(child, &inChild, erase);
    }
}
}  // namespace

LUMA_API BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase) {
    Window* w = W(window);
    if (!w) return FALSE;
    RECT client = ClientRect(*w);
    RECT r = rect ? Intersect(*rect, client) : client;
    if (Empty(r)) return TRUE;
    w->update = Union(w->update, r);
    if (erase) w->erase = true;
    // Siblings above it that overlap are drawn again over what it draws.
    if (Window* parent = w->parent ? W(w->parent) : nullptr) {
        // Client to parent coordinates: {0,0,10,10} in a window at 50,20 with an inset of 1
        // becomes {51,21,61,31}.
        RECT inParent =
            Offset(r, w->rect.left + w->clientInset.left, w->rect.top + w->clientInset.top);
        auto& siblings = parent->children;
        auto at = std::find(siblings.begin(), siblings.end(), window);
        if (at != siblings.end()) {
            // Later children paint later, so only those after this window can lie over it.
            std::vector<HWND> above(at + 1, siblings.end());
            for (HWND sibling : above) {
                Window* s = W(sibling);
                if (!s || !(s->style & WS_VISIBLE)) continue;
                RECT part = Intersect(inParent, s->rect);
                if (Empty(part)) continue;
                RECT inSibling = Offset(part, -s->rect.left - s->clientInset.left,
                                        -s->rect.top - s->clientInset.top);
                InvalidateSelf(sibling, &inSibling, erase);
            }
        }
    }
    if (!(w->style & WS_CLIPCHILDREN)) {
        for (HWND child : w->children) {
            Window* c = W(child);
            if (!c || !(c->style & WS_VISIBLE)) continue;
            RECT part = Intersect(r, c->rect);
            if (Empty(part)) continue;
            RECT inChild = Offset(part, -c->rect.left - c->clientInset.left,
                                  -c->rect.top - c->clientInset.top);
            InvalidateSelf(child, &inChild, erase);
        }
    }
    return TRUE;
}

LUMA_API BOOL ValidateRect(HWND window, LPCRECT rect) {
    Window* w = W(window);
    if (!w) return FALSE;
    if (!rect) {
        w->update = RECT{0, 0, 0, 0};
        w->erase = false;
        return TRUE;
    }
    // One rectangle models the region: validating a part that covers it empties it.
    RECT covered = Intersect(w->update, *rect);
    // A partial overlap changes nothing: with {0,0,100,100} pending, validating {0,0,100,50}
    // leaves all of it pending.
    if (covered.left == w->update.left && covered.top == w->update.top &&
        covered.right == w->update.right && covered.bottom == w->update.bottom)
        w->update = RECT{0, 0, 0, 0};
    return TRUE;
}

LUMA_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    Window* w = W(window);
    if (!w) return FALSE;
    if (rect) *rect = w->update;
    return Empty(w->update) ? FALSE : TRUE;
}

LUMA_API BOOL UpdateWindow(HWND window) {
    Window* w = W(window);
    if (!w) return FALSE;
    Window* top = W(TopLevelOf(window));
    // The frame must come before the contents, since painting it later would cover them.
    if (top && (top->frameDirty || !top->canvas) && (top->style & WS_VISIBLE)) PaintFrame(*top);
    // PaintTree tests visibility from this window down, so hidden ancestors have to be ruled out
    // here.
    if (!Empty(w->update) && IsVisibleChain(*w)) PaintTree(window);
    return TRUE;
}

LUMA_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    Window* w = W(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    RECT update = Empty(w->update) ? RECT{0, 0, 0, 0} : w->update;
    bool erase = w->erase;
    // The window counts as valid from here on; the saved copy serves as clip and rcPaint. With
    // nothing pending, the clip is empty.
    w->update = RECT{0, 0, 0, 0};
    w->erase = false;
    HDC dc = MakeDc(*w, &update);
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = FALSE;
    if (dc && erase && !Empty(update)) {
        // A zero answer means the background was not erased, and fErase passes that job to the
        // paint handler.
        if (!SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
            paint->fErase = TRUE;
    }
    return dc;
}

LUMA_API BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return TRUE;
    Dcs().erase(paint->hdc);
    gdi::DeleteCanvasDC(paint->hdc);
    return TRUE;
}

LUMA_API HDC GetDC(HWND window) {
    Window* w = W(window);
    if (!w) return nullptr;
    // Clipped to the visible client area, not the update rectangle, which stays pending.
    return MakeDc(*w, nullptr);
}

LUMA_API int ReleaseDC(HWND, HDC dc) {
    // Only a recorded context is deleted, so releasing the same one twice returns 0 the second
    // time.
    if (!dc || !Dcs().erase(dc)) return 0;
    gdi::DeleteCanvasDC(dc);
    return 1;
}
