// The tone-curve graph as the curve editor draws it: a framed 256 x 256
// square, a dotted quarter grid in transparent mode, a clipped curve.
#include <vector>

#include "canvas_fixture.h"

namespace luma::gdi::testing {
namespace {

class CurveGraphTest : public CanvasTest {
  protected:
    CurveGraphTest() : CanvasTest(300, 300) {}
    static constexpr int L = 20, T = 20, R = L + 256, B = T + 256;
};

TEST_F(CurveGraphTest, FrameGridAndClippedCurve) {
    HPEN solid = CreatePen(PS_SOLID, 1, kBlack);
    HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
    HGDIOBJ oldPen = SelectObject(dc_, solid);
    HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    FillRect(dc_, std::vector<RECT>{{0, 0, 300, 300}}.data(),
             static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    Rectangle(dc_, L - 1, T - 1, R + 1, B + 1);
    // The frame lies just outside the square, the square is white.
    EXPECT_EQ(At(L - 1, T + 10), kBlack);
    EXPECT_EQ(At(R, T + 10), kBlack);
    EXPECT_EQ(At(R + 1, T + 10), RGB(128, 128, 128));
    EXPECT_EQ(At(L + 10, B), kBlack);
    EXPECT_EQ(At(L, T), kWhite);

    SelectObject(dc_, dotted);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    const int d = (R - L) / 4, e = (B - T) / 4;
    for (int k = 1; k <= 3; ++k) {
        MoveToEx(dc_, L + k * d, T, nullptr);
        LineTo(dc_, L + k * d, B);
        MoveToEx(dc_, L, T + k * e, nullptr);
        LineTo(dc_, R, T + k * e);
    }
    SetBkMode(dc_, oldMode);
    EXPECT_EQ(At(L + 64, T), kBlack);
    EXPECT_EQ(At(L + 64, T + 1), kWhite);
    EXPECT_EQ(At(L + 64, T + 2), kBlack);
    EXPECT_EQ(At(L + 192, B - 1), kWhite);  // 255 steps from the top: a gap
    EXPECT_EQ(At(L + 1, T + 128), kWhite);

    // An identity curve clipped to the square: nothing lands on the frame.
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    HRGN clip = CreateRectRgn(L, T, R, B);
    SelectClipRgn(dc_, clip);
    MoveToEx(dc_, L - 5, T + 255 + 5, nullptr);
    for (int i = 0; i <= 255; ++i) LineTo(dc_, L + i, T + 255 - i);
    LineTo(dc_, R + 10, T - 10);
    SelectClipRgn(dc_, nullptr);
    DeleteObject(clip);
    EXPECT_EQ(At(L, B - 1), kBlack);
    EXPECT_EQ(At(L + 100, T + 155), kBlack);
    EXPECT_EQ(At(L - 3, B + 2), RGB(128, 128, 128));
    EXPECT_EQ(At(R + 1, T - 2), RGB(128, 128, 128));

    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    EXPECT_TRUE(DeleteObject(solid));
    EXPECT_TRUE(DeleteObject(dotted));
}

}  // namespace
}  // namespace luma::gdi::testing
