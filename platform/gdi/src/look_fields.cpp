// Edits, drop-down lists, up-down arrows and track bars.
#include <algorithm>
#include <cstdlib>

#include "look_drawing.h"
#include "looks.h"

namespace luma::gdi::look {

namespace {

// Paints each of these controls from a ControlLook alone, working inwards from edge to face to
// text or arrows, with selection and focus marks on top. The edit and the drop-down list take
// their line height from a FontScope, which also sets the font they measure with. The track bar is
// split in two: Geometry turns the look into rectangles, and PaintTrackBar draws them.
// TrackBarThumbRect and TrackBarPositionAt call the same Geometry, so hit testing agrees with the
// picture as long as the channel bounds used in these functions stay equal.
bool HasBorder(DWORD style) { return (style & kWsBorder) != 0 || (style & kWsChild) == 0; }

// A line height of 13 gives a field 21 high, but a control only 15 high keeps 15. ComboFieldHeight
// adds the same 8, so the two must change together.
int FieldHeight(const ControlLook& l, int lineHeight) {
    return std::min<int>(l.rect.bottom - l.rect.top, lineHeight + 8);
}

}  // namespace

void PaintEdit(HDC dc, const ControlLook& l) {
    RECT r = l.rect;
    // Read-only changes the background alone; the text colour further down depends only on the
    // enabled state.
    const bool grey = !l.enabled || l.readOnly;
    if (HasBorder(l.style)) {
        SunkenEdge(dc, r);
        r = Inset(r, 2);
    }
    Fill(dc, r, grey ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    FontScope font(dc, l);
    std::u16string shown = l.text;
    // The mask has one asterisk per UTF-16 unit, so its length equals that of the real text and
    // the selection offsets still fit. Measuring below also uses the masked string.
    if (l.style & kEsPassword) shown.assign(shown.size(), u'*');
    const bool multiline = (l.style & kEsMultiline) != 0;
    UINT format = DT_NOPREFIX | (multiline ? DT_WORDBREAK : DT_SINGLELINE);
    if (l.style & kEsCenter)
        format |= DT_CENTER;
    else if (l.style & kEsRight)
        format |= DT_RIGHT;
    RECT text{r.left + 1, r.top + 1, r.right - 1, r.bottom};
    // With a field 20 high and a line of 13 the text starts (20 - 13) / 2 = 3 rows down. A field
    // lower than the line gives 0, so the text starts at the top and is cut off below instead of
    // above.
    if (!multiline) {
        // One line sits in the middle of the field.
        text.top = r.top + std::max<int>(0, (r.bottom - r.top - font.LineHeight()) / 2);
        text.bottom = text.top + font.LineHeight();
    }
    const COLORREF color = l.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
    Text(dc, shown, text, format, color);
    // The selection of a focused single-line edit, drawn over the text.
    if (l.focused && !multiline && !shown.empty()) {
        const int length = static_cast<int>(shown.size());
        // Both offsets are forced into the text, because substr throws when it starts past the end
        // and a negative offset would turn into a huge count. A negative selEnd means the end of
        // the text, so 0 and -1 select everything.
        int from = std::clamp(l.selStart, 0, length);
        int to = l.selEnd < 0 ? length : std::clamp(l.selEnd, 0, length);
        // A selection made backwards, such as 5 to 2, is the same band as 2 to 5.
        if (from > to) std::swap(from, to);
        if (from < to) {
            const SIZE all = TextSize(dc, shown, format);
            // The start of the line has to be worked out again here, since the Text call does not
            // report where centred or right-aligned text began.
            int left = text.left;
            if (format & DT_CENTER)
                left = text.left + (text.right - text.left - all.cx) / 2;
            else if (format & DT_RIGHT)
                left = text.right - all.cx;
            // Each edge is the width of the whole prefix before it: for a selection 2 to 5, x0
            // follows the first two characters and x1 the first five.
            const int x0 =
                left + TextSize(dc, shown.substr(0, static_cast<std::size_t>(from)), format).cx;
            const int x1 =
                left + TextSize(dc, shown.substr(0, static_cast<std::size_t>(to)), format).cx;
            // Text wider than the field would push the band over the edge or beyond, so it is cut
            // to the inner rectangle.
            const RECT band = Intersect(RECT{x0, text.top, x1, text.bottom}, r);
            Fill(dc, band, Sys(COLOR_HIGHLIGHT));
            HRGN clip = CreateRectRgn(band.left, band.top, band.right, band.bottom);
            // The whole string is drawn again in the same rectangle, so the glyphs fall on the
            // same pixels and only the colour inside the band changes. SelectClipRgn replaces the
            // current clip, and the save and restore around it bring the caller's clip back.
            SaveDC(dc);
            SelectClipRgn(dc, clip);
            Text(dc, shown, text, format, Sys(COLOR_HIGHLIGHTTEXT));
            RestoreDC(dc, -1);
            DeleteObject(clip);
        }
    }
}

void PaintCombo(HDC dc, const ControlLook& l) {
    // The font comes first because the height of the field depends on its line height. Only the
    // closed field is painted; the part of the rectangle below it is left as it was.
    FontScope font(dc, l);
    RECT field = l.rect;
    field.bottom = field.top + FieldHeight(l, font.LineHeight());
    SunkenEdge(dc, field);
    const RECT inside = Inset(field, 2);
    Fill(dc, inside, l.enabled ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    // The button gives way in a very narrow control: it takes the full inner width when that is
    // below 16.
    const int buttonWidth = std::min<int>(16, inside.right - inside.left);
    const RECT button{inside.right - buttonWidth, inside.top, inside.right, inside.bottom};
    Fill(dc, button, Sys(COLOR_BTNFACE));
    // A pressed button loses its raised edge for a flat ring, and its arrow moves with it.
    if (l.pressed) {
        Ring(dc, button, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    } else {
        RaisedEdge(dc, button);
    }
    RECT arrowArea = button;
    if (l.pressed) OffsetText(arrowArea, 1);
    DrawArrow(dc, arrowArea, Arrow::Down, 7, l.enabled);
    const RECT textArea{inside.left + 1, inside.top + 1, button.left - 1, inside.bottom - 1};
    COLORREF color = l.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
    // Focus is tested after the enabled state and wins over it, so the highlight colours replace
    // the grey ones.
    if (l.focused) {
        // A focused list shows its selection highlighted, inside a focus rectangle.
        Fill(dc, textArea, Sys(COLOR_HIGHLIGHT));
        color = Sys(COLOR_HIGHLIGHTTEXT);
    }
    Text(dc, l.text, RECT{textArea.left + 2, textArea.top, textArea.right, textArea.bottom},
         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, color);
    if (l.focused) FocusRect(dc, textArea);
}

void PaintUpDown(HDC dc, const ControlLook& l) {
    const RECT r = l.rect;
    const bool horizontal = (l.style & kUdsHorz) != 0;
    RECT first = r, second = r;  // up (or left) and down (or right)
    if (horizontal) {
        // An odd size gives the spare pixel to the second half: a width of 17 splits into 8 and 9.
        first.right = second.left = r.left + (r.right - r.left) / 2;
    } else {
        first.bottom = second.top = r.top + (r.bottom - r.top) / 2;
    }
    // The arrow is half the size across the control, at most 7, made odd by the | 1 so that it has
    // a middle pixel, and at least 3. For an upright control, a width of 16 gives 8, then 7; a
    // width of 9 gives 4, then 5; a width of 2 gives 1, then 3.
    const int arrow = std::max(
        3, std::min<int>(
               horizontal ? (first.bottom - first.top) / 2 : (first.right - first.left) / 2, 7) |
               1);
    for (int part = 0; part < 2; ++part) {
        const RECT& half = part == 0 ? first : second;
        // pressedPart 1 is the upper or right arrow; the upper is drawn first.
        const bool pressed = horizontal ? (part == 0 ? l.pressedPart == -1 : l.pressedPart == 1)
                                        : (part == 0 ? l.pressedPart == 1 : l.pressedPart == -1);
        Fill(dc, half, Sys(COLOR_BTNFACE));
        if (pressed) {
            Ring(dc, half, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
        } else {
            RaisedEdge(dc, half);
        }
        RECT area = half;
        if (pressed) OffsetText(area, 1);
        const Arrow a = horizontal ? (part == 0 ? Arrow::Left : Arrow::Right)
                                   : (part == 0 ? Arrow::Up : Arrow::Down);
        DrawArrow(dc, area, a, arrow, l.enabled);
    }
}

namespace {

// Everything that painting and hit testing must agree on, computed afresh by Geometry from the
// look and never stored.
struct TrackGeometry {
    RECT channel;
    RECT thumb;
    // For a vertical bar this holds the first column of the ticks instead.
    int ticksY;  // first row of the ticks (horizontal)
    bool ticksAbove;
    bool pointed;
};

int ClampPos(const ControlLook& l) {
    // The range may be given in reverse, and std::clamp requires its lower bound not to exceed the
    // upper one.
    const int lo = std::min(l.rangeMin, l.rangeMax), hi = std::max(l.rangeMin, l.rangeMax);
    return std::clamp(l.pos, lo, hi);
}

// x (or y) of a position on the channel.
int PositionToPixel(const ControlLook& l, int from, int to, int pos) {
    const int lo = std::min(l.rangeMin, l.rangeMax), hi = std::max(l.rangeMin, l.rangeMax);
    // An empty range would divide by zero below; its single position sits at the start.
    if (hi == lo) return from;
    // The product is taken in 64 bits, as a large range times the channel length can exceed an
    // int. The result is cut towards the start: position 1 of 0 to 3 over 100 pixels lies at 33.
    return from + static_cast<int>(static_cast<long long>(pos - lo) * (to - from) / (hi - lo));
}

TrackGeometry Geometry(const ControlLook& l) {
    TrackGeometry g{};
    const RECT r = l.rect;
    const bool vertical = (l.style & kTbsVert) != 0;
    const bool noTicks = (l.style & kTbsNoTicks) != 0;
    const bool both = (l.style & kTbsBoth) != 0;
    g.ticksAbove = (l.style & kTbsTop) != 0;
    // The thumb has a point only when the ticks are on one side, since a point needs one direction
    // to face.
    g.pointed = !both && !noTicks;
    const int thumbBreadth = 11;
    if (!vertical) {
        const int height = r.bottom - r.top;
        // A height of 30 gives a thumb of 21, a height of 20 gives 12, and a height of 10 still
        // gives 8.
        const int thumbLength = std::clamp(height - 8, 8, 21);
        // Ticks above take the rows from top + 1 to top + 4, so the thumb starts at top + 6, below
        // them.
        const int thumbTop = g.ticksAbove ? r.top + 6 : r.top + 2;
        // The margin of 8 at both ends leaves room for half a thumb: at the lowest position the
        // thumb starts 4 pixels inside the control, and at the highest it ends 4 pixels inside.
        g.channel = RECT{r.left + 8, thumbTop + 6, r.right - 8, thumbTop + 10};
        // A control under 17 pixels wide would turn the channel inside out, so it keeps one pixel.
        if (g.channel.right < g.channel.left + 1) g.channel.right = g.channel.left + 1;
        // For a control from 0 to 200 with range 0 to 100 and position 50, the channel is 8 to
        // 192, the travel 9 to 190, and the centre 9 + 50 * 181 / 100 = 99. The thumb then covers
        // 94 up to, but not including, 105.
        const int cx = PositionToPixel(l, g.channel.left + 1, g.channel.right - 2, ClampPos(l));
        g.thumb = RECT{cx - thumbBreadth / 2, thumbTop, cx - thumbBreadth / 2 + thumbBreadth,
                       thumbTop + thumbLength};
        g.ticksY = g.ticksAbove ? r.top + 1 : g.thumb.bottom + 1;
    } else {
        const int width = r.right - r.left;
        const int thumbLength = std::clamp(width - 8, 8, 21);
        const int thumbLeft = r.left + 2;
        // The same layout with the axes exchanged, except that kTbsTop does not move the thumb:
        // the ticks of a vertical bar go to its right.
        g.channel = RECT{thumbLeft + 6, r.top + 8, thumbLeft + 10, r.bottom - 8};
        if (g.channel.bottom < g.channel.top + 1) g.channel.bottom = g.channel.top + 1;
        const int cy = PositionToPixel(l, g.channel.top + 1, g.channel.bottom - 2, ClampPos(l));
        g.thumb = RECT{thumbLeft, cy - thumbBreadth / 2, thumbLeft + thumbLength,
                       cy - thumbBreadth / 2 + thumbBreadth};
        g.ticksY = g.thumb.right + 1;
        g.pointed = false;
    }
    return g;
}

void Thumb(HDC dc, const ControlLook& l, const TrackGeometry& g) {
    const RECT t = g.thumb;
    const COLORREF face = Sys(COLOR_BTNFACE);
    if (!g.pointed) {
        Fill(dc, t, face);
        RaisedEdge(dc, t);
    } else {
        // A body and a point of (breadth + 1) / 2 rows, towards the ticks.
        const int breadth = t.right - t.left;
        // A breadth of 11 gives five sloping rows of 11, 9, 7, 5 and 3 pixels, then the single tip
        // pixel. That tip lies one row outside the thumb rectangle, in the gap Geometry leaves
        // before the ticks.
        const int point = breadth / 2;
        const int mid = t.left + breadth / 2;
        const bool down = !g.ticksAbove;
        const RECT body = down ? RECT{t.left, t.top, t.right, t.bottom - point}
                               : RECT{t.left, t.top + point, t.right, t.bottom};
        Fill(dc, body, face);
        for (int k = 0; k < point; ++k) {
            const int y = down ? body.bottom + k : body.top - 1 - k;
            HLine(dc, t.left + k + 1, t.right - k - 1, y, face);
            // The slanted edges: light on the left, dark on the right.
            Pixel(dc, t.left + k, y, Sys(COLOR_BTNHIGHLIGHT));
            Pixel(dc, t.right - 1 - k, y, Sys(COLOR_3DDKSHADOW));
            if (t.right - 2 - k > t.left + k) Pixel(dc, t.right - 2 - k, y, Sys(COLOR_BTNSHADOW));
        }
        Pixel(dc, mid, down ? body.bottom + point : body.top - 1 - point, Sys(COLOR_3DDKSHADOW));
        // The straight edges.
        if (down) {
            HLine(dc, body.left, body.right - 1, body.top, Sys(COLOR_BTNHIGHLIGHT));
        } else {
            HLine(dc, body.left, body.right, body.bottom - 1, Sys(COLOR_3DDKSHADOW));
        }
        VLine(dc, body.left, body.top, body.bottom, Sys(COLOR_BTNHIGHLIGHT));
        VLine(dc, body.right - 1, body.top, body.bottom, Sys(COLOR_3DDKSHADOW));
        VLine(dc, body.right - 2, body.top + 1, body.bottom, Sys(COLOR_BTNSHADOW));
    }
    if (!l.enabled) {
        // A greyed thumb is checkered.
        for (int y = t.top + 2; y < t.bottom - 3; ++y)
            for (int x = t.left + 2; x < t.right - 2; ++x)
                if (((x + y) & 1) == 0) Pixel(dc, x, y, Sys(COLOR_BTNHIGHLIGHT));
    }
}

}  // namespace

void PaintTrackBar(HDC dc, const ControlLook& l) {
    // The order matters: the thumb must cover the channel, and the focus rectangle comes last so
    // that nothing hides it.
    Fill(dc, l.rect, Sys(COLOR_BTNFACE));
    const TrackGeometry g = Geometry(l);
    const bool vertical = (l.style & kTbsVert) != 0;
    SunkenEdge(dc, g.channel);
    if (g.channel.right - g.channel.left > 4 && g.channel.bottom - g.channel.top > 4)
        Fill(dc, Inset(g.channel, 2), Sys(COLOR_WINDOW));
    if (!(l.style & kTbsNoTicks)) {
        const int lo = std::min(l.rangeMin, l.rangeMax), hi = std::max(l.rangeMin, l.rangeMax);
        // These are the ends Geometry uses for the thumb's centre, so the thumb stands exactly
        // over the tick of its position.
        const int from = vertical ? g.channel.top + 1 : g.channel.left + 1;
        const int to = vertical ? g.channel.bottom - 2 : g.channel.right - 2;
        auto tick = [&](int value, int length) {
            const int at = PositionToPixel(l, from, to, value);
            if (vertical) {
                HLine(dc, g.ticksY, g.ticksY + length, at, Sys(COLOR_BTNTEXT));
            } else if (g.ticksAbove) {
                // Ticks above share their lower end and grow upwards, so the shorter inner ones
                // still reach down towards the thumb.
                VLine(dc, at, l.rect.top + 5 - length, l.rect.top + 5, Sys(COLOR_BTNTEXT));
            } else {
                VLine(dc, at, g.ticksY, g.ticksY + length, Sys(COLOR_BTNTEXT));
            }
        };
        // The two ends are marked whatever the frequency. Inner ticks need about two pixels each:
        // over 100 pixels with range 0 to 100, a frequency of 2 gives 50 steps and is drawn, while
        // 1 gives 100 and is dropped. Their loop counts in 64 bits so that the last step cannot
        // overflow near the top of the int range.
        tick(lo, 4);
        tick(hi, 4);
        // Inner ticks only where they leave room between them.
        if (l.tickFrequency > 0 && hi > lo &&
            static_cast<long long>(hi - lo) / l.tickFrequency <= (to - from) / 2)
            for (long long v = lo + l.tickFrequency; v < hi; v += l.tickFrequency)
                tick(static_cast<int>(v), 3);
    }
    Thumb(dc, l, g);
    if (l.focused) FocusRect(dc, l.rect);
}

}  // namespace luma::gdi::look

namespace luma::gdi {

RECT TrackBarThumbRect(const ControlLook& look) { return look::Geometry(look).thumb; }

// The inverse of PositionToPixel along the bar's own axis; the other coordinate of the point is
// ignored.
int TrackBarPositionAt(const ControlLook& look, POINT point) {
    const auto g = look::Geometry(look);
    const bool vertical = (look.style & look::kTbsVert) != 0;
    const int from = vertical ? g.channel.top + 1 : g.channel.left + 1;
    const int to = vertical ? g.channel.bottom - 2 : g.channel.right - 2;
    const int lo = std::min(look.rangeMin, look.rangeMax),
              hi = std::max(look.rangeMin, look.rangeMax);
    // With no travel or an empty range there is nothing to divide by, so the lowest position is
    // returned.
    if (to <= from || hi == lo) return lo;
    // A point dragged past either end counts as that end.
    const int at = std::clamp<int>(vertical ? point.y : point.x, from, to);
    // Rounded to the nearest position.
    const long long span = to - from;
    // Doubling and adding the span rounds by a half before the division. With 100 pixels for range
    // 0 to 10, an offset of 45 gives (900 + 100) / 200 = 5, and 44 gives 980 / 200, cut to 4.
    return lo + static_cast<int>(((at - from) * static_cast<long long>(hi - lo) * 2 + span) /
                                 (2 * span));
}

// Gives the height PaintCombo would use without needing a device context or a rectangle, so it has
// no upper limit from the control's size.
int ComboFieldHeight(const std::u16string& face, int pointSize) {
    return DialogBaseUnits(face, pointSize).cy + 8;
}

}  // namespace luma::gdi
