#include "host/core/exif_orientation.h"

#include <libexif/exif-data.h>

#include <memory>
#include <vector>

namespace luma::host {

int ExifOrientationOf(std::span<const std::uint8_t> tiffBlock) {
    if (tiffBlock.empty()) return 1;
    // libexif takes the block as JPEG's APP1 carries it.
    std::vector<unsigned char> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiffBlock.begin(), tiffBlock.end());
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
    if (!data) return 1;
    // Read as written: no tags added or repaired.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), app1.data(), static_cast<unsigned int>(app1.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 ||
        !entry->data)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

namespace {

// Where the upright pixel (x, y) comes from in the stored image of w × h:
// sx = x0 + ax·x + bx·y, sy = y0 + ay·x + by·y, with w1 = w - 1, h1 = h - 1.
struct SourceMap {
    long x0, ax, bx, y0, ay, by;
};

SourceMap MapFor(int orientation, long w1, long h1) {
    switch (orientation) {
        case 2:
            return {w1, -1, 0, 0, 0, 1};  // mirrored left to right
        case 3:
            return {w1, -1, 0, h1, 0, -1};  // half turn
        case 4:
            return {0, 1, 0, h1, 0, -1};  // mirrored top to bottom
        case 5:
            return {0, 0, 1, 0, 1, 0};  // mirrored across the diagonal
        case 6:
            return {0, 0, 1, h1, -1, 0};  // stored a quarter turn anticlockwise
        case 7:
            return {w1, 0, -1, h1, -1, 0};  // mirrored across the other diagonal
        case 8:
            return {w1, 0, -1, 0, 1, 0};  // stored a quarter turn clockwise
        default:
            return {0, 1, 0, 0, 0, 1};
    }
}

}  // namespace

Image Upright(const Image& stored, int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    const bool swaps = orientation >= 5;
    const long width = swaps ? stored.height : stored.width;
    const long height = swaps ? stored.width : stored.height;
    Image upright = MakeImage(width, height);
    const SourceMap m = MapFor(orientation, stored.width - 1, stored.height - 1);
    for (long y = 0; y < height; ++y) {
        std::uint8_t* out = upright.Pixel(0, y);
        long sx = m.x0 + m.bx * y, sy = m.y0 + m.by * y;
        for (long x = 0; x < width; ++x, out += 3, sx += m.ax, sy += m.ay) {
            const std::uint8_t* in = stored.Pixel(sx, sy);
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
        }
    }
    return upright;
}

}  // namespace luma::host
