// How a camera says which way up its pixels are: the EXIF orientation tag
// (1 = as stored, 2..8 = mirrored and/or turned), and the image turned
// upright by it.
#pragma once

#include <cstdint>
#include <span>

#include "host/core/image_io.h"

namespace luma::host {

// The orientation of an EXIF (TIFF) block, read with libexif: 1 to 8, or 1
// when the block is damaged, has no orientation or an unknown value.
int ExifOrientationOf(std::span<const std::uint8_t> tiffBlock);

// The image as it is meant to be seen, given the orientation it was stored
// with. Orientations 5 to 8 swap width and height.
Image Upright(const Image& stored, int orientation);

}  // namespace luma::host
