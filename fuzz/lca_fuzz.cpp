// Arbitrary colour-adjust files: whatever a file holds, reading it either
// refuses it or gives records that write back to the same 2097 bytes, and
// that the colour engine builds and applies without leaving its arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "color/color_engine.h"
#include "ui/color_adjust_file.h"

using namespace luma::color;

namespace {

// The first input byte picks the file's shape: mostly signed files padded to
// full size (so the fuzzer reaches the values), sometimes the bytes as they
// are (short, unsigned or long files).
std::vector<std::uint8_t> FileFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    if (data[0] % 4 == 0) return std::vector<std::uint8_t>(data + 1, data + size);
    std::vector<std::uint8_t> file(luma::ui::kColorAdjustFileSignature.begin(),
                                   luma::ui::kColorAdjustFileSignature.end());
    file.insert(file.end(), data + 1, data + size);
    if (file.size() < luma::ui::kColorAdjustFileSize) file.resize(luma::ui::kColorAdjustFileSize);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    const std::vector<std::uint8_t> file = FileFrom(input, inputSize);
    const std::uint8_t* data = file.data();
    const std::size_t size = file.size();
    ColorAdjust adjust{};
    ToneCurveSet curves{};
    if (!luma::ui::DecodeColorAdjustFile(std::span<const BYTE>(data, size), adjust, curves)) {
        if (size >= luma::ui::kColorAdjustFileSize &&
            std::memcmp(data, luma::ui::kColorAdjustFileSignature.data(), 8) == 0) {
            __builtin_trap();  // a signed file of full size must load
        }
        return 0;
    }
    const luma::ui::ColorAdjustFileImage again = luma::ui::EncodeColorAdjustFile(adjust, curves);
    if (std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();

    auto engine = ColorEngine::Create();
    if (!engine) return 0;
    engine->SetColorAdjust(adjust, GammaTableSource::None());
    engine->LoadCurves(curves);
    for (int k = 0; k < kCurveCount; ++k) engine->RebuildCurve(k);

    std::uint8_t bitmap[sizeof(BITMAPINFOHEADER) + 12] = {};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(bitmap, &header, sizeof header);
    for (int i = 0; i < 12; ++i) bitmap[sizeof header + i] = data[(i * 97) % size];
    engine->ApplyAdjustAndCurves(reinterpret_cast<const BITMAPINFOHEADER*>(bitmap), nullptr);
    return 0;
}
