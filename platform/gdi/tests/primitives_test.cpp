/*
 * Draws lines, shapes, clipped fills and bitmaps through a GDI device context and compares the
 * resulting pixels with exact expectations. The fixture supplies the context dc_ and the white
 * canvas_ behind it; drawing goes through the first, checks read the second. Row and Column spell
 * a half-open run of pixels as text, '#' for a drawn pixel and '.' for white, while CountNot
 * counts the pixels of a rectangle that differ from a colour. Tests that create a pen or brush
 * select another one before deleting it, because DeleteObject refuses a pen still in use.
 */
#include <vector>

#include "canvas_fixture.h"

namespace luma::gdi::testing {
namespace {

using PrimitivesTest = CanvasTest;

TEST_F(PrimitivesTest, RectangleLeavesOutItsRightAndBottomEdges) {
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc_, red);
    // The default black pen draws the border and the red brush fills what is left: columns 2 to 6
    // and rows 2 to 5 in all, of which columns 3 to 5 and rows 3 and 4 are red.
    ASSERT_TRUE(Rectangle(dc_, 2, 2, 7, 6));
    EXPECT_EQ(Row(2, 0, 9), "..#####..");
    EXPECT_EQ(Row(5, 0, 9), "..#####..");
    EXPECT_EQ(Row(6, 0, 9), ".........");
    EXPECT_EQ(Column(7, 0, 8), "........");
    EXPECT_EQ(At(2, 3), kBlack);
    EXPECT_EQ(At(3, 3), kRed);
    EXPECT_EQ(At(5, 4), kRed);
    EXPECT_EQ(At(6, 4), kBlack);
    SelectObject(dc_, old);
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(PrimitivesTest, PointMarkerIsAFivePixelSquareCentredOnThePoint) {
    // The curve editor's marker: corners (x - 2, y - 3) and (x + 3, y + 2) after mapping.
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    const int x = 10, y = 10;
    Rectangle(dc_, x - 2, y - 3, x + 3, y + 2);
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), 25);
    // The same count as over the whole canvas, so all 25 pixels lie in columns 8 to 12 and rows 7
    // to 11. The middle pixel is (10, 9).
    EXPECT_EQ(CountNot(kWhite, RECT{x - 2, y - 3, x + 3, y + 2}), 25);
}

TEST_F(PrimitivesTest, RectangleWithoutPenFillsOnePixelLessEachWay) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Rectangle(dc_, 2, 2, 7, 6);
    // With a pen, these coordinates cover five columns and four rows; without one, columns 2 to 5
    // and rows 2 to 4 remain.
    EXPECT_EQ(Row(2, 0, 9), "..####...");
    EXPECT_EQ(Row(4, 0, 9), "..####...");
    EXPECT_EQ(Row(5, 0, 9), ".........");
}

TEST_F(PrimitivesTest, HollowBrushKeepsTheInside) {
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    // The temporary vector lives until the end of the full statement, so the pointer to its one
    // rectangle stays valid during the call.
    FillRect(dc_, std::vector<RECT>{{0, 0, 40, 30}}.data(),
             static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    Rectangle(dc_, 2, 2, 7, 6);
    // The grey painted beforehand must survive, which tells a hollow brush from one that fills
    // with white.
    EXPECT_EQ(At(3, 3), RGB(128, 128, 128));
    EXPECT_EQ(At(2, 2), kBlack);
}

TEST_F(PrimitivesTest, LineToLeavesOutTheLastPixel) {
    struct Case {
        int x0, y0, x1, y1, pixels;
        POINT lastDrawn, end;
    };
    const Case cases[] = {
        {1, 1, 6, 1, 5, {5, 1}, {6, 1}},  // right
        {6, 3, 1, 3, 5, {2, 3}, {1, 3}},  // left
        {2, 2, 2, 9, 7, {2, 8}, {2, 9}},  // down
        {1, 1, 5, 5, 4, {4, 4}, {5, 5}},  // diagonal
    };
    for (const Case& c : cases) {
        // Wipes the previous case's line, so that the count below covers one line alone.
        FillRect(dc_, std::vector<RECT>{{0, 0, 40, 30}}.data(),
                 static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        POINT previous{};
        MoveToEx(dc_, c.x0, c.y0, &previous);
        ASSERT_TRUE(LineTo(dc_, c.x1, c.y1));
        // The count is the longer of the two distances: 5 from x = 1 to 6, and 4 for the diagonal
        // from (1, 1) to (5, 5).
        EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), c.pixels) << c.x1 << "," << c.y1;
        EXPECT_EQ(At(c.lastDrawn.x, c.lastDrawn.y), kBlack);
        EXPECT_EQ(At(c.end.x, c.end.y), kWhite);
        EXPECT_EQ(At(c.x0, c.y0), kBlack);
    }
}

TEST_F(PrimitivesTest, LineToMovesTheCurrentPosition) {
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 5, 1);
    LineTo(dc_, 5, 4);
    POINT at{};
    // MoveToEx hands back the position it replaces, and that is how the test reads where the last
    // LineTo ended.
    MoveToEx(dc_, 0, 0, &at);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 4);
    // The corner was drawn by the second line.
    EXPECT_EQ(Column(5, 0, 6), ".###..");
}

TEST_F(PrimitivesTest, DottedPenAlternatesPixels) {
    HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
    SelectObject(dc_, dotted);
    SetBkMode(dc_, TRANSPARENT);
    MoveToEx(dc_, 0, 1, nullptr);
    LineTo(dc_, 12, 1);
    // The line covers columns 0 to 11: ink on the even ones, gaps on the odd ones. Column 12 is
    // the end point and stays white.
    EXPECT_EQ(Row(1, 0, 13), "#.#.#.#.#.#..");
    // Opaque mode fills the gaps with the background colour.
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, kRed);
    MoveToEx(dc_, 0, 3, nullptr);
    LineTo(dc_, 4, 3);
    EXPECT_EQ(At(0, 3), kBlack);
    EXPECT_EQ(At(1, 3), kRed);
    EXPECT_EQ(At(2, 3), kBlack);
    EXPECT_EQ(At(3, 3), kRed);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
}

TEST_F(PrimitivesTest, DottedPatternRestartsAtMoveTo) {
    HPEN dotted = CreatePen(PS_DOT, 0, kBlack);
    SelectObject(dc_, dotted);
    SetBkMode(dc_, TRANSPARENT);
    // Each line is five pixels long, an odd number. A pattern carried over from the first line
    // would begin the second with a gap.
    for (int y : {2, 4}) {
        MoveToEx(dc_, 1, y, nullptr);
        LineTo(dc_, 6, y);
    }
    EXPECT_EQ(Row(2, 0, 7), Row(4, 0, 7));
    // Ink starts at column 1, where the line starts, so the pattern is counted from there and not
    // from the canvas edge.
    EXPECT_EQ(Row(2, 0, 7), ".#.#.#.");
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
}

TEST_F(PrimitivesTest, PensOfWidthZeroAndOneAreOnePixelWide) {
    for (int width : {0, 1, 3}) {
        FillRect(dc_, std::vector<RECT>{{0, 0, 40, 30}}.data(),
                 static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HPEN pen = CreatePen(PS_SOLID, width, kRed);
        SelectObject(dc_, pen);
        MoveToEx(dc_, 10, 2, nullptr);
        LineTo(dc_, 10, 12);
        // The text begins at column 7, so its middle character is column 10, where the line runs.
        // A width of 3 adds one column on either side, 9 and 11.
        EXPECT_EQ(Row(6, 7, 14), width == 3 ? "..###.." : "...#...") << width;
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST_F(PrimitivesTest, NullPenDrawsNothing) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 20, 20);
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), 0);
}

TEST_F(PrimitivesTest, ClipRegionKeepsDrawingInside) {
    HRGN region = CreateRectRgn(5, 5, 10, 8);
    EXPECT_EQ(SelectClipRgn(dc_, region), SIMPLEREGION);
    // The context has its own copy.
    DeleteObject(region);
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Rectangle(dc_, 0, 0, 40, 30);
    // The rectangle covers the whole canvas, but the region lets through only 5 columns by 3 rows,
    // 15 pixels.
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), 15);
    EXPECT_EQ(CountNot(kWhite, RECT{5, 5, 10, 8}), 15);
    RECT box{};
    GetClipBox(dc_, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 8);
    // Intersecting narrows it; removing the region lifts it.
    EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 7, 30), SIMPLEREGION);
    // The step before left columns 5 and 6 of rows 5 to 7. This rectangle shares no pixel with
    // them, so the clip becomes empty.
    EXPECT_EQ(IntersectClipRect(dc_, 20, 20, 30, 30), NULLREGION);
    EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
    // This point lies outside the region selected first and the clip was empty a moment ago, so
    // the pixel can only appear once the clip is lifted.
    SetPixel(dc_, 30, 20, kRed);
    EXPECT_EQ(At(30, 20), kRed);
}

TEST_F(PrimitivesTest, ContextOriginAndWindowClip) {
    // The origin shifts the child's coordinates by (10, 10), while the window rectangle is given
    // in canvas coordinates. Child pixel (9, 4) therefore lands on (19, 14), the last one inside.
    HDC child = CreateCanvasDC(canvas_, POINT{10, 10}, RECT{10, 10, 20, 15});
    SetPixel(child, 0, 0, kRed);
    SetPixel(child, -1, 0, kRed);  // outside the window
    SetPixel(child, 9, 4, kRed);
    SetPixel(child, 10, 4, kRed);  // past its right edge
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(9, 10), kWhite);
    EXPECT_EQ(At(19, 14), kRed);
    EXPECT_EQ(At(20, 14), kWhite);
    EXPECT_EQ(GetPixel(child, 0, 0), kRed);
    // The canvas does have a pixel at (9, 10), but reading outside the window fails just as
    // drawing there does nothing.
    EXPECT_EQ(GetPixel(child, -1, 0), CLR_INVALID);
    // The window's clip stays even when the context's own clip is wider.
    IntersectClipRect(child, -100, -100, 100, 100);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{-100, -100, 100, 100};
    FillRect(child, &all, black);
    // The window is 10 by 5 pixels, so 50 change although both the clip and the filled rectangle
    // are far larger.
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), 50);
    DeleteCanvasDC(child);
}

// A 24-bit DIB with rows padded to four bytes.
std::vector<BYTE> Dib(int width, int height, const std::vector<COLORREF>& topDownPixels,
                      bool bottomUp, BITMAPINFO* info) {
    *info = BITMAPINFO{};
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // The sign of the height carries the row order: positive for bottom-up, negative for top-down.
    info->bmiHeader.biHeight = bottomUp ? height : -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    // Rounds the row length up to a multiple of four: 3 pixels take 9 bytes and become 12, 1 pixel
    // takes 3 and becomes 4, and 256 pixels stay at 768.
    const int stride = (width * 3 + 3) & ~3;
    // The filler value stays in the padding bytes, so code that mistakes padding for pixels
    // produces a visibly wrong colour.
    std::vector<BYTE> bits(static_cast<std::size_t>(stride * height), 0xEE);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap of height 2, picture row 0 goes to stored row 1 and row 1 to
        // stored row 0.
        const int stored = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = topDownPixels[static_cast<std::size_t>(y * width + x)];
            BYTE* p = bits.data() + stored * stride + x * 3;
            // A 24-bit DIB stores blue first, then green and red, the reverse of the order of
            // RGB().
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return bits;
}

TEST_F(PrimitivesTest, StretchDIBitsScalesBottomUpAndTopDownSources) {
    const COLORREF a = RGB(10, 20, 30), b = RGB(40, 50, 60), c = RGB(70, 80, 90),
                   d = RGB(100, 110, 120);
    const COLORREF e = RGB(1, 2, 3), f = RGB(4, 5, 6);
    // Three columns, so that rows carry padding.
    const std::vector<COLORREF> picture{a, b, e, c, d, f};
    for (bool bottomUp : {true, false}) {
        BITMAPINFO info;
        const std::vector<BYTE> bits = Dib(3, 2, picture, bottomUp, &info);
        // The call returns the mode it replaces. The first round, bottom-up, finds the default
        // BLACKONWHITE; the second finds what the first one set.
        EXPECT_EQ(SetStretchBltMode(dc_, COLORONCOLOR),
                  bottomUp ? static_cast<int>(BLACKONWHITE) : static_cast<int>(COLORONCOLOR));
        // The result counts source rows, so it is 2 although four rows are drawn.
        EXPECT_EQ(
            StretchDIBits(dc_, 4, 4, 6, 4, 0, 0, 3, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY),
            2);
        // Each source pixel becomes a block of 2 by 2, and both row orders must give the same
        // picture. Canvas (9, 5) takes source column (9 - 4) / 2 = 2 and row (5 - 4) / 2 = 0,
        // which is e.
        EXPECT_EQ(At(4, 4), a) << bottomUp;
        EXPECT_EQ(At(5, 5), a);
        EXPECT_EQ(At(6, 4), b);
        EXPECT_EQ(At(9, 5), e);
        EXPECT_EQ(At(4, 6), c);
        EXPECT_EQ(At(7, 7), d);
        EXPECT_EQ(At(9, 7), f);
        // The destination covers columns 4 to 9 and rows 4 to 7; this pixel and the next are the
        // first ones past it.
        EXPECT_EQ(At(10, 4), kWhite);
        EXPECT_EQ(At(4, 8), kWhite);
    }
}

TEST_F(PrimitivesTest, NegativeDestinationHeightMirrors) {
    const COLORREF top = RGB(1, 1, 1), bottom = RGB(2, 2, 2);
    BITMAPINFO info;
    const std::vector<BYTE> bits = Dib(1, 2, {top, bottom}, true, &info);
    // From row 5 upwards: rows 2..5, the picture upside down.
    EXPECT_EQ(
        StretchDIBits(dc_, 1, 5, 1, -4, 0, 0, 1, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY),
        2);
    // Two source rows stretched over four give two rows each, so rows 2 and 3 show the bottom
    // colour and rows 4 and 5 the top one.
    EXPECT_EQ(Column(1, 0, 7), "..####.");
    EXPECT_EQ(At(1, 2), bottom);
    EXPECT_EQ(At(1, 5), top);
}

TEST_F(PrimitivesTest, SourceRowsOfABottomUpBitmapCountFromTheBottom) {
    const COLORREF top = RGB(1, 1, 1), bottom = RGB(2, 2, 2);
    for (bool bottomUp : {true, false}) {
        BITMAPINFO info;
        const std::vector<BYTE> bits = Dib(1, 2, {top, bottom}, bottomUp, &info);
        // Only one of the two source rows is asked for, at source y = 0. That names the lowest row
        // of a bottom-up bitmap but the topmost row of a top-down one.
        StretchDIBits(dc_, 0, 0, 1, 1, 0, 0, 1, 1, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(At(0, 0), bottomUp ? bottom : top);
    }
}

TEST_F(PrimitivesTest, StretchDIBitsRampLikeThePreviewStrips) {
    // 256 columns of rising intensity, drawn into a narrower strip.
    std::vector<COLORREF> ramp;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x) ramp.push_back(RGB(static_cast<BYTE>(x), 0, 0));
    BITMAPINFO info;
    const std::vector<BYTE> bits = Dib(256, 4, ramp, true, &info);
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchDIBits(dc_, 0, 0, 32, 2, 0, 0, 256, 4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // Each strip column stands for eight source columns, so the red values climb 4, 12, 20 and so
    // on, without two neighbours being equal.
    for (int x = 1; x < 32; ++x) EXPECT_GT(GetRValue(At(x, 0)), GetRValue(At(x - 1, 0)));
    EXPECT_EQ(At(0, 0), RGB(4, 0, 0));  // the centre of the first eight columns
    // The last strip column covers source columns 248 to 255, whose centre is 252.
    EXPECT_EQ(At(31, 1), RGB(252, 0, 0));
}

TEST_F(PrimitivesTest, StretchDIBitsRefusesWhatItCannotDraw) {
    BITMAPINFO info;
    const std::vector<BYTE> bits = Dib(2, 2, {kRed, kRed, kRed, kRed}, true, &info);
    // Pixels that refer to a palette are refused, and 0 reports that no row was drawn. The later
    // calls differ from a valid one in the same way, by one property each.
    EXPECT_EQ(
        StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_PAL_COLORS, SRCCOPY), 0);
    EXPECT_EQ(
        StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, 0x00EE0086),
        0);
    // The header alone changes from here on. The calls have to be turned down on what it says,
    // before the pixel bytes matter.
    info.bmiHeader.biBitCount = 16;
    EXPECT_EQ(
        StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    // A colour table longer than the pixels can index.
    info.bmiHeader.biBitCount = 1;
    // One bit per pixel can tell only two colours apart, so a table of three entries is rejected.
    info.bmiHeader.biClrUsed = 3;
    EXPECT_EQ(
        StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    // A refused call must leave the canvas untouched as well as return 0.
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 40, 30}), 0);
}

// A header with a colour table of 16 entries, as the cut diagrams carry.
struct IndexedInfo {
    // The header comes first and the table follows directly, as in BITMAPINFO, whose own table is
    // declared with a single entry. That shared layout is what the cast in the test below relies
    // on.
    BITMAPINFOHEADER header;
    RGBQUAD colors[16];
};

TEST_F(PrimitivesTest, StretchDIBitsDrawsIndexedPicturesThroughTheirColorTable) {
    // Zeroing leaves biClrUsed at 0, which for 4-bit pixels means a full table of 16 colours.
    // Entries not set below stay black.
    IndexedInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biPlanes = 1;
    info.header.biCompression = BI_RGB;
    info.colors[0] = RGBQUAD{30, 20, 10, 0};  // blue, green, red
    info.colors[1] = RGBQUAD{60, 50, 40, 0};
    info.colors[15] = RGBQUAD{90, 80, 70, 0};
    // The pointer refers to info itself, so each later change to the header takes effect in the
    // next call.
    const auto* asInfo = reinterpret_cast<const BITMAPINFO*>(&info);
    // 4 bits: three columns, two rows bottom-up, each row padded to 4 bytes.
    info.header.biBitCount = 4;
    info.header.biWidth = 3;
    info.header.biHeight = 2;
    // Each byte holds two pixels, the high half first. Three columns need a byte and a half, and
    // the low half of the second byte is not a pixel.
    const std::vector<BYTE> four{0x01, 0xF0, 0, 0,   // bottom row: 0, 1, 15
                                 0xF1, 0x00, 0, 0};  // top row: 15, 1, 0
    EXPECT_EQ(
        StretchDIBits(dc_, 2, 2, 3, 2, 0, 0, 3, 2, four.data(), asInfo, DIB_RGB_COLORS, SRCCOPY),
        2);
    // The top row was stored last and begins with index 15, so the entry written as blue 90, green
    // 80, red 70 appears here.
    EXPECT_EQ(At(2, 2), RGB(70, 80, 90));
    EXPECT_EQ(At(3, 2), RGB(40, 50, 60));
    EXPECT_EQ(At(4, 2), RGB(10, 20, 30));
    EXPECT_EQ(At(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(At(4, 3), RGB(70, 80, 90));
    // 1 bit, two colours: the high bit of each byte first.
    info.header.biBitCount = 1;
    info.header.biWidth = 10;
    // A negative height makes the single row top-down. It stays in force for the 8-bit picture
    // further down, as does the table size of 2.
    info.header.biHeight = -1;
    info.header.biClrUsed = 2;
    const std::vector<BYTE> one{0xA0, 0x40, 0, 0};  // 1010 0000 01
    StretchDIBits(dc_, 0, 10, 10, 1, 0, 0, 10, 1, one.data(), asInfo, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(At(0, 10), RGB(40, 50, 60));
    EXPECT_EQ(At(1, 10), RGB(10, 20, 30));
    EXPECT_EQ(At(2, 10), RGB(40, 50, 60));
    // The tenth pixel is the second bit of the second byte, 0x40, and so has index 1.
    EXPECT_EQ(At(9, 10), RGB(40, 50, 60));
    // 8 bits with two colours used: an index past them is black.
    info.header.biBitCount = 8;
    info.header.biWidth = 2;
    // Index 200 lies beyond the two colours in use and also beyond the 16 entries of the
    // structure, so looking it up unchecked would read foreign memory.
    const std::vector<BYTE> eight{1, 200, 0, 0};
    StretchDIBits(dc_, 0, 12, 2, 1, 0, 0, 2, 1, eight.data(), asInfo, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(At(0, 12), RGB(40, 50, 60));
    EXPECT_EQ(At(1, 12), RGB(0, 0, 0));
}

TEST_F(PrimitivesTest, FrameRectAndFocusRect) {
    RECT r{2, 2, 8, 6};
    FrameRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The frame is one pixel wide and lies inside the rectangle, in columns 2 to 7 and rows 2 to
    // 5, again without the right and bottom edges.
    EXPECT_EQ(Row(2, 0, 10), "..######..");
    EXPECT_EQ(Row(3, 0, 10), "..#....#..");
    EXPECT_EQ(Row(6, 0, 10), "..........");
    RECT f{12, 2, 20, 8};
    DrawFocusRect(dc_, &f);
    EXPECT_EQ(Row(2, 12, 20), "#.#.#.#.");
    const int changed = CountNot(kWhite, RECT{12, 2, 20, 8});
    // The top and bottom edges, eight columns wide, account for four dots each, so more than eight
    // changed pixels means that the sides are drawn too.
    EXPECT_GT(changed, 8);
    DrawFocusRect(dc_, &f);  // drawn twice, it is gone
    EXPECT_EQ(CountNot(kWhite, RECT{12, 2, 20, 8}), 0);
}

TEST_F(PrimitivesTest, ObjectsSelectedOrStockAreNotDeleted) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(dc_, pen);
    // SelectObject returns the object it displaces, and a fresh context holds the stock black pen.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    // Drawing still uses it.
    SetPixel(dc_, 0, 0, kWhite);
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 2, 0);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(SelectObject(dc_, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    // The pen is gone after the first successful call, so its handle is no longer accepted.
    EXPECT_FALSE(DeleteObject(pen));
    // Deleting a stock object reports success but has no effect; the next check still obtains the
    // brush.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_EQ(SelectObject(dc_, nullptr), nullptr);
    EXPECT_EQ(CreatePen(PS_SOLID, -1, kRed), nullptr);
}

TEST_F(PrimitivesTest, SaveAndRestoreTheState) {
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, kRed);
    // The result is the depth of the stack of saved states, 1 for the first.
    const int level = SaveDC(dc_);
    EXPECT_EQ(level, 1);
    SetBkMode(dc_, OPAQUE);
    SetTextColor(dc_, kBlack);
    IntersectClipRect(dc_, 0, 0, 1, 1);
    // -1 stands for the most recently saved state; a positive number would name a level.
    EXPECT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc_), kRed);
    // This pixel lies outside the 1 by 1 clip set after saving, so it shows that the clip was
    // restored along with the colours.
    SetPixel(dc_, 20, 20, kRed);
    EXPECT_EQ(At(20, 20), kRed);
    // Restoring took level 1 off the stack, so there is nothing left to return to.
    EXPECT_FALSE(RestoreDC(dc_, 1));
}

TEST_F(PrimitivesTest, HugeShapesOnlyTouchTheClip) {
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    // The outline runs far outside the canvas, so every visible pixel is brush. Squaring a radius
    // of 1000000 gives 10^12, more than 32 bits can hold.
    ASSERT_TRUE(Ellipse(dc_, -1000000, -1000000, 1000000, 1000000));
    EXPECT_EQ(CountNot(kBlack, RECT{0, 0, 40, 30}), 0);
    BITMAPINFO info;
    const std::vector<BYTE> bits = Dib(1, 1, {kRed}, true, &info);
    // One source pixel is spread over columns and rows -30000 to 1999, which includes the whole
    // canvas. The result is again the number of source rows, 1.
    EXPECT_EQ(StretchDIBits(dc_, -30000, -30000, 32000, 32000, 0, 0, 1, 1, bits.data(), &info,
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(CountNot(kRed, RECT{0, 0, 40, 30}), 0);
}

TEST_F(PrimitivesTest, EllipseOutlinesWithThePenAndFillsWithTheBrush) {
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc_, red);
    Ellipse(dc_, 10, 10, 20, 20);
    EXPECT_EQ(At(15, 15), kBlack);
    // The bounding box covers columns and rows 10 to 19, so the outline touches row 10 near the
    // middle column, while column 20 is already outside.
    EXPECT_EQ(At(15, 10), kRed);
    EXPECT_EQ(At(10, 10), kWhite);  // the corner is outside the ellipse
    EXPECT_EQ(At(20, 15), kWhite);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(red);
}

TEST(MulDivTest, RoundsAsThePlatformDoes) {
    // 8 * 96 / 72 is 10.67 and rounds to 11, where plain integer division would give 10.
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    EXPECT_EQ(MulDiv(9, 96, 72), 12);
    EXPECT_EQ(MulDiv(-8, 96, 72), -11);
    // Exact halves go away from zero: 1.5 becomes 2, and -1.5 in the next line becomes -2.
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    // A zero divisor is reported as -1, which a caller cannot tell from a genuine result of -1.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
}  // namespace luma::gdi::testing
