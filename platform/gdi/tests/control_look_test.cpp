/*
 * Paints dialog controls onto a small canvas and checks the resulting pixels. The fixture fills
 * the canvas with a backdrop colour, paints one control and hands back a copy, so a test can paint
 * twice with one field changed and count the pixels that differ. Counts are mostly compared with
 * loose minimums, which show that something was drawn without fixing the exact glyphs; edges,
 * fills and corners are compared exactly. The geometry helpers for tabs, track bar thumbs, frames
 * and combo fields are checked against the same painted output or against each other.
 */
#include "platform/control_look.h"

#include <cstring>
#include <vector>

#include "canvas_fixture.h"

namespace luma::gdi::testing {
namespace {

constexpr COLORREF kFace = RGB(212, 208, 200);
// Differs from the control colours tested here, so a pixel still in this colour counts as
// untouched.
constexpr COLORREF kBackdrop = RGB(0, 128, 128);

class ControlLookTest : public CanvasTest {
  protected:
    ControlLookTest() : CanvasTest(240, 120) { Clear(); }
    // Must run before a fresh paint, because the tests share one canvas and would otherwise count
    // pixels left by the previous control.
    void Clear() {
        RECT all{0, 0, canvas_.width, canvas_.height};
        HBRUSH b = CreateSolidBrush(kBackdrop);
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }
    // The default rectangle is 160 by 24 pixels; tests that need room for tabs, a list or a frame
    // replace it.
    static ControlLook Look(ControlKind kind, std::u16string text = u"Caption") {
        ControlLook l{kind, RECT{20, 20, 180, 44}, std::move(text)};
        l.fontFace = u"MS Shell Dlg";
        return l;
    }
    // Returns the canvas by value: the copy keeps its pixels when the next Paint clears and
    // redraws, which is what makes before and after comparisons possible.
    Canvas Paint(const ControlLook& l) {
        Clear();
        PaintControl(dc_, l);
        return canvas_;
    }
    static int Differences(const Canvas& a, const Canvas& b, RECT r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
        return n;
    }
    static int Count(const Canvas& c, RECT r, COLORREF color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += c.Pixel(x, y) == color;
        return n;
    }
    // Pixels outside the control's rectangle that changed.
    int OutsideChanges(const Canvas& c, const RECT& r) {
        // With an empty rectangle no pixel is inside, so the whole canvas is counted; tests use
        // that to show that nothing was painted.
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                n += !inside && c.Pixel(x, y) != kBackdrop;
            }
        return n;
    }
};

TEST_F(ControlLookTest, EveryKindPaintsInsideItsRectangleOnly) {
    const ControlKind kinds[] = {
        ControlKind::Static,   ControlKind::PushButton,  ControlKind::DefPushButton,
        ControlKind::CheckBox, ControlKind::RadioButton, ControlKind::GroupBox,
        ControlKind::Edit,     ControlKind::ComboList,   ControlKind::UpDown,
        ControlKind::TrackBar, ControlKind::TabStrip,    ControlKind::DialogFrame};
    for (ControlKind kind : kinds) {
        ControlLook l = Look(kind);
        // One set of values serves the whole list of kinds: a range and position, tabs and a style
        // are filled in whichever kind is being painted.
        l.rangeMin = 0;
        l.rangeMax = 10;
        l.pos = 5;
        l.tabs = {u"Paper", u"Options"};
        l.style = 0x00C00000 | 0x00400000;  // a caption for the frame
        l.rect = RECT{20, 10, 200, 100};
        const Canvas c = Paint(l);
        // The reference is a new canvas in the backdrop colour. This minimum matters because a
        // control that painted nothing would pass the outside check below.
        EXPECT_GT(Differences(c, Canvas(240, 120, kBackdrop), l.rect), 50)
            << static_cast<int>(kind);
        EXPECT_EQ(OutsideChanges(c, l.rect), 0) << static_cast<int>(kind);
    }
    // A custom control paints itself.
    const Canvas custom = Paint(Look(ControlKind::Custom));
    // The empty rectangle makes a changed pixel anywhere on the canvas a failure.
    EXPECT_EQ(OutsideChanges(custom, RECT{0, 0, 0, 0}), 0);
}

TEST_F(ControlLookTest, DisabledTextIsGreyNotBlack) {
    for (ControlKind kind : {ControlKind::Static, ControlKind::PushButton, ControlKind::CheckBox,
                             ControlKind::RadioButton, ControlKind::Edit}) {
        ControlLook l = Look(kind, u"Continuous print");
        l.style = 0x40000000 | 0x00800000;
        const Canvas enabled = Paint(l);
        l.enabled = false;
        const Canvas disabled = Paint(l);
        // Leaves out the two outermost pixels on each side, so that dark edge lines are not
        // counted as text.
        const RECT inner{l.rect.left + 2, l.rect.top + 2, l.rect.right - 2, l.rect.bottom - 2};
        EXPECT_GT(Count(enabled, inner, kBlack), 10) << static_cast<int>(kind);
        // Disabled text must have no black at all; the grey count that follows shows that it was
        // recoloured and not just left out.
        EXPECT_EQ(Count(disabled, inner, kBlack), 0) << static_cast<int>(kind);
        EXPECT_GT(Count(disabled, inner, RGB(128, 128, 128)), 10) << static_cast<int>(kind);
    }
}

TEST_F(ControlLookTest, FocusShowsADottedRectangle) {
    for (ControlKind kind :
         {ControlKind::PushButton, ControlKind::CheckBox, ControlKind::RadioButton,
          ControlKind::TrackBar, ControlKind::ComboList}) {
        ControlLook l = Look(kind);
        l.rangeMax = 10;
        const Canvas plain = Paint(l);
        l.focused = true;
        const Canvas focused = Paint(l);
        EXPECT_GT(Differences(plain, focused, l.rect), 8) << static_cast<int>(kind);
    }
    // On a push button: alternating pixels three inside the edge.
    ControlLook button = Look(ControlKind::PushButton, u"");
    // The caption is empty so that no text can add pixels to the row being counted.
    button.focused = true;
    const Canvas c = Paint(button);
    const int y = button.rect.top + 3;
    int inverted = 0;
    for (int x = button.rect.left + 4; x < button.rect.left + 40; ++x)
        inverted += c.Pixel(x, y) != kFace;
    // The row covers 36 pixels, from left + 4 to left + 39. Alternating dots change half of them,
    // 18, and the tolerance of 1 allows for either starting phase.
    EXPECT_NEAR(inverted, 18, 1);
}

TEST_F(ControlLookTest, CheckedBoxesAndRadiosShowTheirMark) {
    for (ControlKind kind : {ControlKind::CheckBox, ControlKind::RadioButton}) {
        ControlLook l = Look(kind);
        const Canvas unchecked = Paint(l);
        l.checked = true;
        const Canvas checked = Paint(l);
        // The mark has the first 13 columns. From column 14 on nothing may differ, so checking a
        // box must neither move nor redraw its caption differently.
        const RECT mark{l.rect.left, l.rect.top, l.rect.left + 13, l.rect.bottom};
        EXPECT_GT(Differences(unchecked, checked, mark), 10) << static_cast<int>(kind);
        EXPECT_EQ(Differences(unchecked, checked,
                              RECT{l.rect.left + 14, l.rect.top, l.rect.right, l.rect.bottom}),
                  0);
        EXPECT_GT(Count(checked, mark, kBlack), Count(unchecked, mark, kBlack));
    }
}

TEST_F(ControlLookTest, DefaultButtonHasABlackFrameAndPressedTextMoves) {
    ControlLook l = Look(ControlKind::PushButton, u"OK");
    const Canvas normal = Paint(l);
    EXPECT_EQ(normal.Pixel(l.rect.left, l.rect.top), RGB(255, 255, 255));
    EXPECT_EQ(normal.Pixel(l.rect.right - 1, l.rect.bottom - 1), RGB(64, 64, 64));
    l.kind = ControlKind::DefPushButton;
    const Canvas def = Paint(l);
    // The default button's black frame takes the outermost pixel and pushes the white highlight in
    // by one, from the corner to (1, 1).
    EXPECT_EQ(def.Pixel(l.rect.left, l.rect.top), kBlack);
    EXPECT_EQ(def.Pixel(l.rect.left + 1, l.rect.top + 1), RGB(255, 255, 255));
    l.kind = ControlKind::PushButton;
    l.pressed = true;
    const Canvas pressed = Paint(l);
    // The area is inset by 4 on each side, so the difference has to come from the caption and not
    // from the changed edges.
    EXPECT_GT(
        Differences(normal, pressed,
                    RECT{l.rect.left + 4, l.rect.top + 4, l.rect.right - 4, l.rect.bottom - 4}),
        4);
}

TEST_F(ControlLookTest, EditsAreWhiteAndSunkenGreyWhenReadOnly) {
    ControlLook l = Look(ControlKind::Edit, u"");
    l.style = 0x40000000 | 0x00800000;
    const Canvas edit = Paint(l);
    // With no text, a point 5 pixels in shows the plain background, and the two corner pixels show
    // the outer and inner lines of the sunken edge.
    EXPECT_EQ(edit.Pixel(l.rect.left + 5, l.rect.top + 5), RGB(255, 255, 255));
    EXPECT_EQ(edit.Pixel(l.rect.left, l.rect.top), RGB(128, 128, 128));
    EXPECT_EQ(edit.Pixel(l.rect.left + 1, l.rect.top + 1), RGB(64, 64, 64));
    l.readOnly = true;
    EXPECT_EQ(Paint(l).Pixel(l.rect.left + 5, l.rect.top + 5), kFace);
    // A focused edit shows its selection highlighted.
    l.readOnly = false;
    // The highlight needs text to cover, so the empty caption is replaced before the selection
    // colour is counted.
    l.text = u"240";
    l.focused = true;
    l.selEnd = -1;
    EXPECT_GT(Count(Paint(l), l.rect, RGB(10, 36, 106)), 20);
}

TEST_F(ControlLookTest, TabStripRaisesTheCurrentTab) {
    ControlLook l = Look(ControlKind::TabStrip);
    l.rect = RECT{10, 10, 230, 110};
    l.tabs = {u"Paper", u"Options", u"Color Adjust"};
    l.currentTab = 1;
    const std::vector<RECT> tabs = TabStripItemRects(l);
    ASSERT_EQ(tabs.size(), 3u);
    // The current tab reaches higher and lower than its neighbour; the lower edge lets it cover
    // the panel's top line.
    EXPECT_LT(tabs[1].top, tabs[0].top);
    EXPECT_GT(tabs[1].bottom, tabs[0].bottom);
    // The same as tabs[2].left >= tabs[0].right: the outer tabs may not overlap, whatever the
    // raised one between them does.
    EXPECT_GT(tabs[2].left, tabs[0].right - 1);
    const Canvas c = Paint(l);
    const int mid = (tabs[1].left + tabs[1].right) / 2;
    EXPECT_EQ(c.Pixel(mid, tabs[1].top), RGB(255, 255, 255));
    // At the height where the raised tab has its highlight, the first tab still shows plain face
    // colour, because it starts lower.
    EXPECT_EQ(c.Pixel((tabs[0].left + tabs[0].right) / 2, tabs[1].top), kFace);
    // Under the current tab the panel's top line is open; under the others it is drawn.
    const int panelTop = tabs[0].bottom;
    EXPECT_EQ(c.Pixel(mid, panelTop), kFace);
    EXPECT_EQ(c.Pixel((tabs[2].left + tabs[2].right) / 2, panelTop), RGB(255, 255, 255));
}

TEST_F(ControlLookTest, TrackBarThumbFollowsThePosition) {
    ControlLook l = Look(ControlKind::TrackBar);
    l.rect = RECT{10, 10, 230, 40};
    l.rangeMin = -128;
    l.rangeMax = 128;
    l.style = 1;
    // Starts below every possible left edge here, so the first comparison passes; afterwards it
    // holds the last thumb's left edge.
    int previous = -1;
    for (int pos : {-128, -64, 0, 64, 128}) {
        l.pos = pos;
        const RECT thumb = TrackBarThumbRect(l);
        EXPECT_GT(thumb.left, previous);
        previous = thumb.left;
        const POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
        // The round trip cannot be exact: 256 steps share a bar 220 pixels wide, so one pixel
        // stands for more than one position.
        EXPECT_NEAR(TrackBarPositionAt(l, centre), pos, 2);
    }
    // Points left and right of the bar give the two ends of the range, not values beyond them.
    EXPECT_EQ(TrackBarPositionAt(l, POINT{0, 20}), -128);
    EXPECT_EQ(TrackBarPositionAt(l, POINT{500, 20}), 128);
    // Out-of-range positions sit at the ends.
    l.pos = 999;
    // After the loop, previous is the thumb's left edge at 128, the end where 999 must stop.
    EXPECT_EQ(TrackBarThumbRect(l).left, previous);
}

TEST_F(ControlLookTest, IconsDrawTheirBitmapWithMagentaTransparent) {
    // A 40-byte header and 48 bytes of pixels. A row of 4 pixels is 12 bytes, already a multiple
    // of four, so no padding is needed.
    std::vector<BYTE> icon(40 + 4 * 4 * 3);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(icon.data(), &h, sizeof h);
    for (int i = 0; i < 16; ++i) {
        BYTE* p = icon.data() + 40 + i * 3;
        // With four pixels to a row, even i falls on even columns, so the picture is vertical
        // stripes: 8 transparent pixels and 8 of RGB(200, 0, 0).
        const bool magenta = i % 2 == 0;
        p[0] = magenta ? 255 : 0;  // blue, green, red
        p[1] = 0;
        p[2] = magenta ? 255 : 200;
    }
    ControlLook l = Look(ControlKind::Icon, u"");
    l.rect = RECT{30, 30, 62, 62};
    // The look holds a bare pointer into the vector, so icon must outlive each paint that uses it.
    l.iconBits = icon.data();
    l.iconSize = icon.size();
    const Canvas c = Paint(l);
    // The control is 32 pixels square, yet the whole picture is expected in the 4 by 4 corner: it
    // is drawn at its own size, not stretched.
    EXPECT_EQ(Count(c, RECT{30, 30, 34, 34}, RGB(200, 0, 0)), 8);
    EXPECT_EQ(Count(c, RECT{30, 30, 34, 34}, kBackdrop), 8);
    // The bottom stored row is the top of the picture.
    EXPECT_EQ(c.Pixel(31, 33), RGB(200, 0, 0));
    EXPECT_EQ(c.Pixel(30, 33), kBackdrop);
    // A size too small for the header's claim draws nothing.
    l.iconSize = 40;
    EXPECT_EQ(Count(Paint(l), l.rect, RGB(200, 0, 0)), 0);
}

TEST_F(ControlLookTest, DialogFrameHasCaptionAndFace) {
    ControlLook l = Look(ControlKind::DialogFrame, u"Printing Preferences");
    l.rect = RECT{0, 0, 240, 120};
    l.style = 0x00C00000 | 0x00400000 | 0x00080000;
    const FrameMetrics m = DialogFrameMetrics(l.style);
    EXPECT_EQ(m.border, 3);
    EXPECT_GT(m.captionHeight, 14);
    const Canvas c = Paint(l);
    // Just inside the border and two pixels down lies the caption bar, clear of its text.
    EXPECT_EQ(c.Pixel(m.border, m.border + 2), RGB(10, 36, 106));
    EXPECT_EQ(c.Pixel(120, 100), kFace);
    EXPECT_GT(
        Count(c, RECT{m.border, m.border, 120, m.border + m.captionHeight}, RGB(255, 255, 255)),
        20);
    // A child dialog (a property page) is only its face.
    l.style = 0x40000000;
    EXPECT_EQ(DialogFrameMetrics(l.style).captionHeight, 0);
    // The rectangle is the whole canvas, so the face must fill all 28800 pixels, with no border or
    // caption left.
    EXPECT_EQ(Count(Paint(l), l.rect, kFace), 240 * 120);
}

TEST_F(ControlLookTest, ComboDrawsOnlyItsSelectionField) {
    ControlLook l = Look(ControlKind::ComboList, u"W (152x229mm)");
    l.rect = RECT{20, 10, 200, 110};
    const Canvas c = Paint(l);
    const int field = ComboFieldHeight(u"MS Shell Dlg", 8);
    // The rectangle is 100 high but just the field at its top is painted; the 180 columns below it
    // must be untouched backdrop.
    EXPECT_EQ(Count(c, RECT{20, 10 + field, 200, 110}, kBackdrop), 180 * (100 - field));
    EXPECT_EQ(c.Pixel(25, 10 + field / 2), RGB(255, 255, 255));
    // The drop arrow: black pixels in the button at the right.
    EXPECT_GT(Count(c, RECT{200 - 18, 10, 200, 10 + field}, kBlack), 6);
}

TEST_F(ControlLookTest, AComboTextClearsWhereItsFocusRectangleGoes) {
    // The focus rectangle runs round the field's text area (inside the sunken
    // edge and one pixel more, left of the drop button): no text may reach
    // its rows, in the Western face or the Japanese one.
    for (const auto& [face, points] : {std::pair<std::u16string, int>{u"MS Shell Dlg", 8},
                                       std::pair<std::u16string, int>{u"MS UI Gothic", 9}}) {
        ControlLook l = Look(ControlKind::ComboList, u"gjpq(用紙)");
        l.fontFace = face;
        l.fontPointSize = points;
        l.rect = RECT{20, 10, 200, 110};
        const Canvas c = Paint(l);
        const int field = ComboFieldHeight(face, points);
        // Takes 3 pixels off the left, top and bottom; on the right, 2 for the edge, 16 for the
        // button and 1 more, which puts the limit at 181.
        const RECT text{20 + 3, 10 + 3, 200 - 2 - 16 - 1, 10 + field - 3};
        // At most the faint edge of an ideograph's top stroke.
        for (int y : {text.top, text.bottom - 1})
            for (int x = text.left; x < text.right; ++x)
                EXPECT_GE(GetRValue(c.Pixel(x, y)), 0xC0) << points << " at " << x << ", " << y;
        // Fewer white pixels than the area holds means that glyphs were drawn. Without this check
        // an empty field would pass the row test above.
        EXPECT_LT(Count(c, RECT{text.left, text.top + 1, text.right, text.bottom - 1},
                        RGB(255, 255, 255)),
                  (text.right - text.left) * (text.bottom - text.top - 2))
            << "the text is drawn";
    }
}

}  // namespace
}  // namespace luma::gdi::testing

namespace luma::gdi::testing {
namespace {

TEST_F(ControlLookTest, MessageBoxIconsDifferByStyleAndStayInTheirSquare) {
    std::vector<Canvas> icons;
    for (UINT style : {0x10u, 0x20u, 0x30u, 0x40u}) {
        // PaintMessageBoxIcon draws straight to the context without the Paint helper, so the
        // canvas has to be cleared by hand for each style.
        Clear();
        PaintMessageBoxIcon(dc_, 50, 40, style);
        EXPECT_GT(Differences(canvas_, Canvas(240, 120, kBackdrop), RECT{50, 40, 82, 72}), 200)
            << style;
        EXPECT_EQ(OutsideChanges(canvas_, RECT{50, 40, 82, 72}), 0) << style;
        // Stores a copy, because the next round clears the shared canvas.
        icons.push_back(canvas_);
    }
    // Compares neighbours in the list: the first style with the second, the second with the third,
    // the third with the fourth.
    for (std::size_t i = 1; i < icons.size(); ++i)
        EXPECT_GT(Differences(icons[i - 1], icons[i], RECT{50, 40, 82, 72}), 50);
    // No icon style, no icon.
    Clear();
    PaintMessageBoxIcon(dc_, 50, 40, 0);
    EXPECT_EQ(OutsideChanges(canvas_, RECT{0, 0, 0, 0}), 0);
}

}  // namespace
}  // namespace luma::gdi::testing
