/*
 * Makes small photo files in memory for tests, with chosen metadata inside. One pair of functions
 * builds the bare EXIF block and colour profile; callers hand these over in an Embedded, and the
 * JPEG and PNG writers wrap them in each format's own markers or chunks. Both writers take the
 * image's rows in blue, green, red order and return the finished bytes, which WriteFile can store
 * in a TestFolder. Errors that the image libraries raise while encoding jump back into the writer
 * and leave it as a std::runtime_error.
 */
#include "tests/support/photo_files.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace luma::host::testing {

Bytes ExifWithOrientation(int orientation) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
    ExifEntry* entry = exif_entry_new();
    // The entry must belong to a directory before it is initialized, since libexif takes the byte
    // order from the data that owns it.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_MOTOROLA, static_cast<ExifShort>(orientation));
    // The directory holds its own reference, so this gives up only the local one.
    exif_entry_unref(entry);
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &saved, &length);
    exif_data_unref(data);
    // libexif puts the six bytes "Exif", 0, 0 before the TIFF block. They are cut off below
    // because PNG wants the bare block; JpegFile puts them back.
    if (!saved || length < 6 || std::memcmp(saved, "Exif\0\0", 6) != 0)
        throw std::runtime_error("libexif saved no block");
    Bytes block(saved + 6, saved + length);
    std::free(saved);
    return block;
}

Bytes WideGamutProfile(int curvePoints) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3] = {};
    for (cmsToneCurve*& curve : curves) {
        if (curvePoints > 0) {
            std::vector<cmsUInt16Number> table(static_cast<std::size_t>(curvePoints));
            cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
            // Spreads the points evenly from 0 to 65535: three points sample the curve at 0, 32767
            // and 65535. It needs at least 2 points, as the step divides by `curvePoints - 1`, and
            // at most 32769, beyond which the product no longer fits an int.
            for (int i = 0; i < curvePoints; ++i)
                table[static_cast<std::size_t>(i)] = cmsEvalToneCurve16(
                    gamma, static_cast<cmsUInt16Number>(i * 65535 / (curvePoints - 1)));
            cmsFreeToneCurve(gamma);
            curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(curvePoints),
                                                 table.data());
        } else {
            curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
        }
    }
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number size = 0;
    // With no buffer the first call only reports the size; the second one fills the bytes.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The profile keeps copies of its curves, so the three built here are still ours to free.
    for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
    return bytes;
}

namespace {

// `manager` must stay the first member: libjpeg hands back only a pointer to it, and JpegFail
// casts that to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// libjpeg does not expect its error_exit to return, so this jumps back to the setjmp in JpegFile.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void PngToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Bytes go straight into the vector, so there is nothing to flush. It must still be passed,
// because libpng's default flush would treat the vector as a FILE.
void PngFlush(png_structp) {}

}  // namespace

Bytes JpegFile(const Image& image, const Embedded& embedded, int quality, const JpegShape& shape) {
    Bytes app1;
    if (embedded.exif) {
        app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), embedded.exif->begin(), embedded.exif->end());
    }
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        throw std::runtime_error("libjpeg could not write the test file");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    // Lets libjpeg-turbo read the image's rows without swapping channels. It must be set before
    // jpeg_set_defaults, which picks the file's colour space from it.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults sample luma 2x2 against chroma 1x1, which is 4:2:0; a factor of 1 for every
    // component keeps all samples. It has to follow jpeg_set_defaults, which would overwrite it.
    if (!shape.chromaHalved)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (shape.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Markers may be written only between jpeg_start_compress and the first scanline.
    if (!app1.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    if (embedded.profile)
        jpeg_write_icc_profile(&info, embedded.profile->data(),
                               static_cast<unsigned>(embedded.profile->size()));
    for (const Bytes& raw : embedded.rawApp2)
        jpeg_write_marker(&info, JPEG_APP0 + 2, raw.data(), static_cast<unsigned>(raw.size()));
    // jpeg_write_scanlines advances `next_scanline` itself.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.Pixel(0, static_cast<long>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // `out` and `size` are final only after jpeg_finish_compress has written out the rest.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

Bytes PngFile(const Image& image, const Embedded& embedded) {
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given, so libpng's own one jumps back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test file");
    }
    png_set_write_fn(png, &bytes, PngToBytes, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (embedded.exif)
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(embedded.exif->size()),
                       const_cast<png_bytep>(embedded.exif->data()));
    if (embedded.profile)
        png_set_iCCP(png, info, "embedded", PNG_COMPRESSION_TYPE_BASE, embedded.profile->data(),
                     static_cast<png_uint_32>(embedded.profile->size()));
    // Swaps the channels while writing, as PNG stores red first.
    png_set_bgr(png);
    // Writes the chunks that come before the pixels, so EXIF and profile must be set by now.
    png_write_info(png, info);
    for (long y = 0; y < image.height; ++y) png_write_row(png, image.Pixel(0, y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

// Must be built while a test runs, since the folder takes the current test's name.
TestFolder::TestFolder() {
    path = std::filesystem::temp_directory_path() /
           ("lumetra-photo-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // The error_code form does not throw when removal fails; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(path, ignored);
}

}  // namespace luma::host::testing
