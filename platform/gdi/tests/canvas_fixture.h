// A canvas with one device context on it, for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "platform/gdi.h"

namespace luma::gdi::testing {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);

class CanvasTest : public ::testing::Test {
  protected:
    explicit CanvasTest(int width = 40, int height = 30) : canvas_(width, height, kWhite) {
        dc_ = CreateCanvasDC(canvas_, POINT{0, 0}, RECT{0, 0, width, height});
    }
    ~CanvasTest() override { DeleteCanvasDC(dc_); }

    COLORREF At(int x, int y) const { return canvas_.Pixel(x, y); }
    // The set pixels of one row, as a string of '#' and '.'.
    std::string Row(int y, int from, int to) const {
        std::string s;
        for (int x = from; x < to; ++x) s += At(x, y) == kWhite ? '.' : '#';
        return s;
    }
    std::string Column(int x, int from, int to) const {
        std::string s;
        for (int y = from; y < to; ++y) s += At(x, y) == kWhite ? '.' : '#';
        return s;
    }
    int CountNot(COLORREF color, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) != color;
        return n;
    }

    Canvas canvas_;
    HDC dc_ = nullptr;
};

}  // namespace luma::gdi::testing
