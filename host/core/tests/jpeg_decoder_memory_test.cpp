// A JPEG bomb: a small progressive file that says it is huge makes libjpeg
// hold every coefficient of the image at once. Such a file is refused before
// any of that memory is taken; photos of the sizes cameras make still read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "error/error.h"
#include "tests/support/photo_files.h"

namespace luma::host::testing {
namespace {

// A small progressive photo whose frame header is rewritten to claim the
// given size: its few scans then stand for an image that large.
Bytes ClaimingSize(bool chromaHalved, std::uint16_t width, std::uint16_t height) {
    Image image = MakeImage(48, 32);
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x)
            image.Pixel(x, y)[1] = static_cast<std::uint8_t>(x * 5);
    Bytes file = JpegFile(image, {}, 90, JpegShape{true, chromaHalved});
    const std::uint8_t sof2[2] = {0xFF, 0xC2};
    const auto at = std::search(file.begin(), file.end(), sof2, sof2 + 2);
    EXPECT_NE(at, file.end()) << "no progressive frame header";
    // FF C2, length (2), precision (1), height (2), width (2), big-endian.
    const auto offset = static_cast<std::size_t>(at - file.begin());
    file[offset + 5] = static_cast<std::uint8_t>(height >> 8);
    file[offset + 6] = static_cast<std::uint8_t>(height);
    file[offset + 7] = static_cast<std::uint8_t>(width >> 8);
    file[offset + 8] = static_cast<std::uint8_t>(width);
    return file;
}

TEST(JpegDecoderMemory, AProgressiveFileWhoseCoefficientsExceedTheBoundIsRefusedInOneLine) {
    struct Case {
        bool chromaHalved;
        std::uint16_t width, height;
        const char* needs;
    };
    // 14000 x 14000 (196 Mpx, under the pixel cap) with halved chroma needs
    // 588 MB; 11000 x 10000 with full chroma 660 MB.
    for (const Case& c :
         {Case{true, 14000, 14000, "588 MB"}, Case{false, 11000, 10000, "660 MB"}}) {
        const Bytes file = ClaimingSize(c.chromaHalved, c.width, c.height);
        try {
            DecodeImage(file, "bomb.jpg");
            ADD_FAILURE() << c.width << " x " << c.height << " was decoded";
        } catch (const luma::Error& e) {
            EXPECT_EQ(e.Kind(), luma::ErrorKind::Input);
            const std::string line = e.Text();
            EXPECT_EQ(line, "bomb.jpg: a progressive JPEG of " + std::to_string(c.width) + " x " +
                                std::to_string(c.height) + " pixels needs " + c.needs +
                                " to decode, more than lumetra takes (336 MB)");
        }
    }
}

TEST(JpegDecoderMemory, AProgressive48MegapixelPhotoStillReads) {
    const Bytes file = ClaimingSize(true, 8000, 6000);
    const Image image = DecodeImage(file, "camera.jpg");
    EXPECT_EQ(image.width, 8000);
    EXPECT_EQ(image.height, 6000);
}

}  // namespace
}  // namespace luma::host::testing
