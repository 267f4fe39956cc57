// Arbitrary stored colour settings through the whole engine: a ToneCurveSet
// and a ColorAdjust as a damaged settings record or file may hold them, then
// building, point editing and applying to a small bitmap whose shape the
// input also picks. The one-walk form must give the bytes of the two walks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "color/bitmap24.h"
#include "color/color_engine.h"
#include "platform/resource.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace {

using namespace luma::color;

HMODULE RenderModule() {
    static const HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so");
    return module;
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next n bytes, zero-filled past the end.
    void Take(void* out, std::size_t n) {
        const std::size_t given = std::min(n, size_ - at_);
        if (given) std::memcpy(out, data_ + at_, given);
        std::memset(static_cast<std::uint8_t*>(out) + given, 0, n - given);
        at_ += given;
    }
    std::uint8_t Byte() {
        std::uint8_t b;
        Take(&b, 1);
        return b;
    }
    bool Empty() const { return at_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void Edit(ColorEngine& engine, Input& in) {
    for (int step = 0; step < 16 && !in.Empty(); ++step) {
        const int op = in.Byte() % 6;
        const int channel = static_cast<int>(in.Byte() % 6) - 1;  // a few out of range
        const int a = in.Byte();
        const int b = in.Byte();
        const int c = in.Byte();
        switch (op) {
            case 0:
                engine.SetPoint(channel, a, b);
                break;
            case 1:
                engine.RemovePoint(channel, a);
                break;
            case 2:
                engine.RemovePointRange(channel, a, b);
                break;
            case 3:
                engine.MovePoint(channel, a, b, c);
                break;
            case 4:
                (void)engine.LeftNeighbour(channel, a);
                break;
            case 5:
                engine.RebuildCurve(channel);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    ToneCurveSet curves;
    ColorAdjust adjust;
    in.Take(&curves, sizeof curves);
    in.Take(&adjust, sizeof adjust);
    const std::uint8_t shape = in.Byte();
    const LONG width = static_cast<LONG>(shape & 0x1F) - 2;  // −2..29
    const LONG height = static_cast<LONG>(shape >> 5) - 1;   // −1..6
    const bool withGamma = (in.Byte() & 1) == 0;

    auto engine = ColorEngine::Create();
    if (!engine) return 0;
    engine->SetColorAdjust(
        adjust, withGamma ? GammaTableSource::Rendering(RenderModule()) : GammaTableSource::None());
    engine->LoadCurves(curves);
    Edit(*engine, in);
    for (int k = 0; k < kCurveCount; ++k) engine->RebuildCurve(k);

    ToneCurveSet stored;
    engine->StoreCurves(stored);
    ColorAdjust back;
    engine->GetColorAdjust(back);
    if (std::memcmp(&back, &adjust, sizeof adjust) != 0) __builtin_trap();

    // The bitmap sits behind its header, as the dialogs hand it over.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    const std::size_t bytes = width > 0 ? RowStride24(static_cast<std::size_t>(width)) * rows : 0;
    std::vector<std::uint8_t> twice(sizeof header + bytes);
    std::memcpy(twice.data(), &header, sizeof header);
    in.Take(twice.data() + sizeof header, bytes);
    std::vector<std::uint8_t> once = twice;

    engine->ApplyAdjustTables(reinterpret_cast<const BITMAPINFOHEADER*>(twice.data()), nullptr);
    engine->ApplyCurves(reinterpret_cast<const BITMAPINFOHEADER*>(twice.data()), nullptr);
    engine->ApplyAdjustAndCurves(reinterpret_cast<const BITMAPINFOHEADER*>(once.data()), nullptr);
    if (once != twice) __builtin_trap();
    return 0;
}
