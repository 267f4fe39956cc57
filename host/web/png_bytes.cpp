#include "host/web/png_bytes.h"

#include <png.h>

namespace luma::host::web {

std::optional<std::vector<std::uint8_t>> EncodePng(const luma::windows::Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3)
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const png_int_32 stride = picture.width * 3;
    // Room for the largest PNG of the picture, so that it is compressed once
    // (asking for the size first compresses it twice).
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = bytes.size();
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), stride,
                                   nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace luma::host::web
