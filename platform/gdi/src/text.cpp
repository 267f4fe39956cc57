// Text output: TextOutW, DrawTextW with alignment, word breaks and mnemonic
// underlines, extents, and the dialog base units of a font.
#include <algorithm>
#include <string>
#include <vector>

#include "device_context.h"
#include "fonts.h"
#include "platform/error.h"

using namespace luma::gdi;
using namespace luma::gdi::detail;

namespace {

// The most UTF-16 units taken from one call's text; Counted cuts longer input here.
constexpr int kMaxText = 1 << 16;

// Text with a flag per character: underlined as a mnemonic.
struct MarkedText {
    std::u32string chars;
    // Runs parallel to chars: Mark appends to both together, so an index into one fits the other.
    std::vector<bool> mnemonic;
};

// Sums the advances of chars[begin, end); a character without a glyph adds nothing. The range must
// lie within chars.
int Width(const TextStyle& style, const std::u32string& chars, std::size_t begin, std::size_t end) {
    int width = 0;
    for (std::size_t i = begin; i < end; ++i)
        if (const Glyph* g = GlyphOf(style, chars[i])) width += g->advance;
    return width;
}

// Draws chars[begin, end) with the cell's top left at (x, top).
void DrawRun(DeviceContext& dc, const RECT& clip, int x, int top, const TextStyle& style,
             const MarkedText& text, std::size_t begin, std::size_t end) {
    const int baseline = top + style.ascent;
    const COLORREF color = dc.state.textColor;
    // The background is filled for the whole run before the first glyph, so that no cell's fill
    // covers part of a neighbouring glyph.
    if (dc.state.bkMode == OPAQUE) {
        const int width = Width(style, text.chars, begin, end);
        FillArea(dc, clip, RECT{x, top, x + width, top + style.ascent + style.descent},
                 dc.state.bkColor);
    }
    // The underline sits at least one pixel below the baseline and moves down with the font: ppem
    // 11 gives 1, ppem 33 gives 3.
    const int underlineY = baseline + std::max(1, style.ppem / 11);
    for (std::size_t i = begin; i < end; ++i) {
        const Glyph* g = GlyphOf(style, text.chars[i]);
        if (!g) return;
        for (int row = 0; row < g->rows; ++row)
            for (int col = 0; col < g->width; ++col)
                Blend(dc, clip, x + g->left + col, baseline - g->top + row, color,
                      g->coverage[static_cast<std::size_t>(row * g->width + col)]);
        // The line spans the full advance, not just the glyph's ink, so underlines of neighbouring
        // characters join up.
        if (style.underline || (i < text.mnemonic.size() && text.mnemonic[i]))
            FillArea(dc, clip, RECT{x, underlineY, x + g->advance, underlineY + 1}, color);
        x += g->advance;
    }
}

// A null text becomes an empty view. A negative count means the text ends at its first zero, while
// a given count is taken as it is, zeros included, up to kMaxText.
std::u16string_view Counted(LPCWSTR text, int count) {
    if (!text) return {};
    if (count < 0) {
        std::size_t n = 0;
        while (n < kMaxText && text[n]) ++n;
        return {text, n};
    }
    return {text, static_cast<std::size_t>(std::min(count, kMaxText))};
}

// Turns raw text into what is shown. "&File" becomes "File" with F flagged, "A&&B" becomes "A&B"
// without a flag, and a lone "&" at the end disappears. DT_NOPREFIX leaves ampersands alone;
// DT_HIDEPREFIX removes them but flags nothing.
MarkedText Mark(std::u16string_view text, UINT format) {
    MarkedText out;
    const std::u32string chars = Decode(text);
    const bool prefix = (format & DT_NOPREFIX) == 0;
    const bool show = (format & DT_HIDEPREFIX) == 0;
    bool underlineNext = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (prefix && c == U'&') {
            if (i + 1 < chars.size() && chars[i + 1] == U'&') {
                ++i;  // "&&" shows one ampersand
            } else {
                // The flag waits for the next character pushed, which consumes and resets it.
                underlineNext = show;
                continue;
            }
        }
        // A tab becomes a single space, so there are no tab stops and line breaking has just one
        // kind of space to look for.
        if (c == U'\t') c = U' ';
        out.chars.push_back(c);
        out.mnemonic.push_back(underlineNext);
        underlineNext = false;
    }
    return out;
}

// A half-open range into MarkedText::chars; the trimmed spaces and line ends between two lines
// belong to neither.
struct Line {
    std::size_t begin, end;
};

bool IsSpace(char32_t c) { return c == U' '; }

// Splits at line ends and, with DT_WORDBREAK, where a line would pass the width.
std::vector<Line> BreakLines(const TextStyle& style, const MarkedText& text, UINT format,
                             int maxWidth) {
    std::vector<Line> lines;
    const auto& chars = text.chars;
    // A single line ignores both line ends and wrapping, so the result is one range over the whole
    // text.
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = !single && (format & DT_WORDBREAK) != 0;
    std::size_t start = 0;
    // The test includes equality so that an empty text still yields one empty line, and "A\n"
    // yields {0, 1} and then the empty {2, 2}.
    while (start <= chars.size()) {
        std::size_t end = start;
        while (end < chars.size() && (single || (chars[end] != U'\n' && chars[end] != U'\r')))
            ++end;
        std::size_t lineStart = start;
        if (wrap) {
            while (true) {
                int width = 0;
                // While lastBreak equals lineStart, no usable break has been found on this line. A
                // space sets it, and so does a CJK character after the first, since a line may end
                // before one.
                std::size_t lastBreak = lineStart;
                std::size_t i = lineStart;
                bool broke = false;
                for (; i < end; ++i) {
                    const Glyph* g = GlyphOf(style, chars[i]);
                    const int advance = g ? g->advance : 0;
                    if (IsSpace(chars[i]))
                        lastBreak = i;
                    else if (IsCjkCharacter(chars[i]) && i > lineStart)
                        lastBreak = i;
                    // Requiring i > lineStart leaves at least one character on a line however
                    // narrow the width, so the loop moves forward. Spaces may hang over the edge.
                    // With advances of 10 and a width of 35, "ab cd" overflows at c (30 + 10) and
                    // is cut at the space: {0, 2}, then {3, 5}.
                    if (width + advance > maxWidth && i > lineStart && !IsSpace(chars[i])) {
                        // A word too long for the line has no earlier break and is cut in the
                        // middle, at the character that overflowed.
                        std::size_t cut = lastBreak > lineStart ? lastBreak : i;
                        std::size_t lineEnd = cut;
                        while (lineEnd > lineStart && IsSpace(chars[lineEnd - 1])) --lineEnd;
                        lines.push_back({lineStart, lineEnd});
                        lineStart = cut;
                        while (lineStart < end && IsSpace(chars[lineStart])) ++lineStart;
                        broke = true;
                        break;
                    }
                    width += advance;
                }
                // Nothing overflowed, so the rest from lineStart fits and is pushed after the
                // loop.
                if (!broke) break;
            }
        }
        if (single) {
            lines.push_back({lineStart, end});
            break;
        }
        lines.push_back({lineStart, end});
        if (end >= chars.size()) break;
        // "\r\n" is one line end.
        start =
            end +
            ((chars[end] == U'\r' && end + 1 < chars.size() && chars[end + 1] == U'\n') ? 2 : 1);
    }
    return lines;
}

// Runs f on the context under the lock, which stays held until f returns. An unknown handle or
// missing fonts set the last error and return failure without calling f.
template <typename T, typename F>
T WithDC(HDC handle, T failure, F f) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    std::string error;
    if (!FontsAvailable(&error)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return failure;
    }
    return f(*dc);
}

}  // namespace

LUMA_API BOOL WINAPI TextOutW(HDC handle, int x, int y, LPCWSTR text, int count) {
    // Unlike DrawTextW, a negative count is refused here and not read as zero-terminated text.
    if (count < 0 || (count > 0 && !text)) return FALSE;
    return WithDC(handle, FALSE, [&](DeviceContext& dc) {
        const std::u16string_view view = Counted(text, count);
        const TextStyle style = StyleFor(dc.state.fontData, view);
        // DT_NOPREFIX keeps ampersands as plain characters; Mark is still needed to decode the
        // text and replace tabs.
        const MarkedText marked = Mark(view, DT_NOPREFIX);
        DrawRun(dc, CanvasClip(dc), x, y, style, marked, 0, marked.chars.size());
        return TRUE;
    });
}

LUMA_API BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
    if (!size || count < 0 || (count > 0 && !text)) return FALSE;
    return WithDC(handle, FALSE, [&](DeviceContext& dc) {
        const std::u16string_view view = Counted(text, count);
        const TextStyle style = StyleFor(dc.state.fontData, view);
        const std::u32string chars = Decode(view);
        size->cx = Width(style, chars, 0, chars.size());
        // The height comes from the font alone, so an empty text still reports a full line.
        size->cy = style.ascent + style.descent;
        return TRUE;
    });
}

// Marks the text, breaks it into lines, then either measures or draws them. Measuring and drawing
// share the same lines, so DT_CALCRECT reports the layout a drawing call would use for the same
// width.
LUMA_API int WINAPI DrawTextW(HDC handle, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!rect || (count != 0 && !text)) return 0;
    return WithDC(handle, 0, [&](DeviceContext& dc) {
        const std::u16string_view view = Counted(text, count);
        const TextStyle style = StyleFor(dc.state.fontData, view);
        const MarkedText marked = Mark(view, format);
        const int lineHeight = style.ascent + style.descent;
        const std::vector<Line> lines =
            BreakLines(style, marked, format, std::max<LONG>(1, rect->right - rect->left));
        const int total = lineHeight * static_cast<int>(lines.size());
        // Measuring moves just the right and bottom edges, keeps left and top, and draws nothing.
        if (format & DT_CALCRECT) {
            int widest = 0;
            for (const Line& l : lines)
                widest = std::max(widest, Width(style, marked.chars, l.begin, l.end));
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return total;
        }
        int top = rect->top;
        // Vertical alignment applies to a single line; otherwise the text starts at the top of the
        // rectangle.
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
            else if (format & DT_BOTTOM)
                top = rect->bottom - lineHeight;
        }
        // The clip is in canvas coordinates, so the rectangle is shifted by the origin before
        // intersecting, while the positions given to DrawRun stay relative to the context.
        RECT clip = CanvasClip(dc);
        if (!(format & DT_NOCLIP))
            clip = Intersect(clip, RECT{rect->left + dc.origin.x, rect->top + dc.origin.y,
                                        rect->right + dc.origin.x, rect->bottom + dc.origin.y});
        int y = top;
        for (const Line& l : lines) {
            const int width = Width(style, marked.chars, l.begin, l.end);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (rect->right - rect->left - width) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - width;
            DrawRun(dc, clip, x, y, style, marked, l.begin, l.end);
            y += lineHeight;
        }
        // Measured from the rectangle's top, so the offset of a centred or bottom line counts: a
        // line of 10 centred in 30 returns 20, where DT_CALCRECT gives 10.
        return y - rect->top;
    });
}

namespace luma::gdi {

// Points become pixels at 96 per inch, and the minus sign asks for a character height, not a cell
// height: 8 points give -11. Sizes outside 1 to 400 are clamped.
HFONT CreateDialogFont(const std::u16string& face, int pointSize, int weight) {
    return CreateFontW(-MulDiv(std::clamp(pointSize, 1, 400), 96, 72), 0, 0, 0, weight, 0, 0, 0,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// Uses the same height formula as CreateDialogFont, so the units match a font made there from the
// same face and size.
SIZE DialogBaseUnits(const std::u16string& face, int pointSize) {
    std::lock_guard lock(Lock());
    FontData font;
    font.face = face;
    font.height = -MulDiv(std::clamp(pointSize, 1, 400), 96, 72);
    const std::u16string_view sample = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const TextStyle style = StyleFor(font, sample);
    std::string error;
    // Without fonts both units are 0, which callers must check before dividing by them.
    if (!FontsAvailable(&error)) return SIZE{0, 0};
    const std::u32string chars = Decode(sample);
    const int width = Width(style, chars, 0, chars.size());
    // Adding half of 52 rounds the mean letter width to the nearest pixel: a total of 340 gives
    // 366 / 52 = 7.
    return SIZE{(width + 26) / 52, style.ascent + style.descent};
}

}  // namespace luma::gdi
