/*
 * Copies each of the four strip bitmaps out of the module's resources, lets the caller's filter
 * change the copy, and stretches it into the frame of the same index. LoadStrip checks the bitmap
 * header against the resource size before it copies, so the filter and StretchDIBits can rely on
 * the sizes the header gives. A strip that fails a check comes back empty and is skipped, while
 * the others are still drawn.
 */
#include "ui/pages/preview_strips.h"

#include <cstring>
#include <vector>

#include "platform/resource.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

// The copy of one strip's bitmap file, or empty when it is not a bitmap that
// the engine and StretchDIBits can walk without leaving it.
std::vector<BYTE> LoadStrip(int id) {
    HMODULE module = framework::DialogBase::Module();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kPreviewBitmapType));
    if (!found) return {};
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    if (!data || size < kFileHeaderSize + sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER header{};
    std::memcpy(&header, data + kFileHeaderSize, sizeof header);
    if (header.biSize < sizeof header || header.biBitCount != 24 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biWidth > 4096 ||
        header.biHeight <= 0 || header.biHeight > 4096)
        return {};
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and
    // takes (15 + 3) / 4 * 4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) / 4 * 4;
    const std::size_t needed =
        kFileHeaderSize + header.biSize + stride * static_cast<std::size_t>(header.biHeight);
    if (needed > size) return {};
    return std::vector<BYTE>(data, data + size);
}

}  // namespace

void DrawPreviewStrips(HDC dc, const std::array<RECT, 4>& frames, const StripFilter& filter) {
    for (std::size_t k = 0; k < kPreviewBitmapIds.size(); ++k) {
        std::vector<BYTE> strip = LoadStrip(kPreviewBitmapIds[k]);
        if (strip.empty()) continue;
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(strip.data() + kFileHeaderSize);
        // Calling an empty std::function throws, so without a filter the strip is drawn as loaded.
        if (filter) filter(header);
        const RECT& frame = frames[k];
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                      0, 0, header->biWidth, header->biHeight,
                      strip.data() + kFileHeaderSize + header->biSize,
                      reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
    }
}

}  // namespace luma::ui
