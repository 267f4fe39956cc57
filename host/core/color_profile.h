// Photos whose pixels are in another colour space than sRGB (Adobe RGB,
// Display P3...) carry its ICC profile; the pixels are converted to sRGB
// with Little CMS before the driver sees them, as the driver takes every
// bitmap as sRGB.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/core/image_io.h"

namespace luma::host {

struct ProfileConversion {
    std::string from;     // the profile's own description; empty when nothing was converted
    std::string warning;  // why a profile was found but not used (the image is taken as sRGB)
};

// Converts the pixels in place from `profile` to sRGB, perceptual intent. An
// empty profile leaves them alone; a damaged or unusable one too, with a
// warning. `grey`: the file held one channel (its pixels have R = G = B).
ProfileConversion ConvertToSrgb(Image& image, std::span<const std::uint8_t> profile, bool grey);

}  // namespace luma::host
