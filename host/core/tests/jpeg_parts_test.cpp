// A photo decoded in parts at once gives the very bytes one decoder gives
// reading it from the top, whatever its chroma layout and size, and a damaged
// one is still reported as damaged with what one decoder makes of it.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>

#include "host/core/image_metadata.h"
#include "tests/support/photo_files.h"

namespace luma::host::testing {
namespace {

// Texture in every channel, so that each row decodes to its own bytes.
Image Textured(long width, long height) {
    Image image = MakeImage(width, height);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 7 + y * 3) ^ (x * y));
            p[1] = static_cast<std::uint8_t>(x + 2 * y);
            p[2] = static_cast<std::uint8_t>((x / 9) * (y / 7) + x);
        }
    return image;
}

// libjpeg alone, one scanline after the other from the top.
std::vector<std::uint8_t> OneDecoder(const Bytes& file, std::size_t stride) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> bgr(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bgr.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return bgr;
}

void ExpectSameRows(const Image& image, const std::vector<std::uint8_t>& reference) {
    for (long y = 0; y < image.height; ++y)
        ASSERT_EQ(std::memcmp(image.Pixel(0, y), reference.data() + y * image.stride,
                              std::size_t(image.width) * 3),
                  0)
            << "row " << y;
}

TEST(JpegParts, EveryRowIsWhatOneDecoderReadingFromTheTopGives) {
    struct Case {
        long width, height;
        bool chromaHalved;
    };
    for (const Case& c : {Case{1280, 1024, true}, Case{1283, 1001, true}, Case{1211, 997, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes file =
            JpegFile(Textured(c.width, c.height), {}, 90, JpegShape{false, c.chromaHalved});
        ImageMetadata metadata;
        const Image image = DecodeImage(file, "photo.jpg", &metadata);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_FALSE(metadata.damaged);
        ExpectSameRows(image, OneDecoder(file, image.stride));
    }
}

TEST(JpegParts, AFileCutShortIsReportedDamagedWithWhatOneDecoderReads) {
    Bytes file = JpegFile(Textured(1280, 1024), {}, 90);
    file.resize(file.size() * 2 / 3);
    ImageMetadata metadata;
    const Image image = DecodeImage(file, "cut.jpg", &metadata);
    EXPECT_TRUE(metadata.damaged);
    ExpectSameRows(image, OneDecoder(file, image.stride));
}

}  // namespace
}  // namespace luma::host::testing
