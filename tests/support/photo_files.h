// Small photo files made in the tests: EXIF blocks made with libexif,
// profiles with Little CMS, written into JPEG and PNG files with libjpeg's
// and libpng's own marker and chunk writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/core/image_io.h"

namespace luma::host::testing {

using Bytes = std::vector<std::uint8_t>;

// The TIFF block of an EXIF record holding only the orientation tag.
Bytes ExifWithOrientation(int orientation);

// A profile of the Adobe RGB (1998) primaries, white point and gamma;
// `curvePoints` > 0 gives tabulated curves of that many points instead, to
// make a profile larger than one JPEG marker holds.
Bytes WideGamutProfile(int curvePoints = 0);

struct Embedded {
    std::optional<Bytes> exif;     // the TIFF block
    std::optional<Bytes> profile;  // a whole profile (JPEG: split into APP2 chunks by libjpeg)
    std::vector<Bytes> rawApp2;    // JPEG only: APP2 markers written as they are
};

// How the JPEG's scans and chroma are laid out.
struct JpegShape {
    bool progressive = false;
    bool chromaHalved = true;  // 4:2:0; false: every sample kept (4:4:4)
};

Bytes JpegFile(const Image& image, const Embedded& embedded, int quality = 95,
               const JpegShape& shape = {});
Bytes PngFile(const Image& image, const Embedded& embedded);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// A folder of its own for one test, removed with it.
struct TestFolder {
    TestFolder();
    ~TestFolder();
    std::filesystem::path path;
};

}  // namespace luma::host::testing
