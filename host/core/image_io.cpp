#include "host/core/image_io.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "error/error.h"
#include "host/core/image_metadata.h"
#include "host/core/input_file.h"
#include "host/core/output_file.h"

namespace luma::host {
namespace {

std::size_t StrideOf(long width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

void CheckSize(long width, long height, const std::string& name) {
    if (width <= 0 || height <= 0) throw Error::Input(name + ": the image has no pixels");
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) >
        kMaxImagePixels)
        throw Error::Input(name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is larger than lumetra reads");
}

// libjpeg reports errors through a callback that must not return.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

Image DecodeJpeg(std::span<const std::uint8_t> bytes, const std::string& name,
                 ImageMetadata* metadata) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    // The one place libjpeg's warnings are silenced: they are counted, not
    // printed, and the photo's reader says in its own words which file is
    // damaged (or which profile).
    errors.manager.output_message = [](j_common_ptr) {};
    // Everything that needs releasing lives outside the jump's reach.
    Image* image = new Image;
    JSAMPROW row = nullptr;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        delete image;
        throw Error::Input(name + ": not a readable JPEG file (" + errors.message + ")");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (metadata) KeepJpegMetadataMarkers(info);
    jpeg_read_header(&info, TRUE);
    if (metadata) CollectJpegMetadata(info, *metadata);
    if (info.num_components != 1 && info.num_components != 3) {
        jpeg_destroy_decompress(&info);
        delete image;
        throw Error::Input(name + ": JPEG files with " + std::to_string(info.num_components) +
                           " colour components (CMYK) are not read");
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // Warnings before the pixels concern the markers (a damaged profile is
    // reported on its own); the ones while the pixels are read mean damage.
    const long warningsBeforePixels = errors.manager.num_warnings;
    const long width = static_cast<long>(info.output_width),
               height = static_cast<long>(info.output_height);
    if (width <= 0 || height <= 0 ||
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) >
            kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        delete image;
        CheckSize(width, height, name);
    }
    image->width = width;
    image->height = height;
    image->stride = StrideOf(width);
    image->bgr.resize(image->stride * static_cast<std::size_t>(height));
    while (info.output_scanline < info.output_height) {
        row = image->bgr.data() + info.output_scanline * image->stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (metadata && errors.manager.num_warnings > warningsBeforePixels) metadata->damaged = true;
    jpeg_destroy_decompress(&info);
    Image result = std::move(*image);
    delete image;
    return result;
}

Image DecodePng(std::span<const std::uint8_t> bytes, const std::string& name,
                ImageMetadata* metadata) {
    if (metadata) CollectPngMetadata(bytes, *metadata);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw Error::Input(name + ": not a readable PNG file (" + png.message + ")");
    png.format = PNG_FORMAT_BGR;
    const long width = static_cast<long>(png.width), height = static_cast<long>(png.height);
    try {
        CheckSize(width, height, name);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.stride = StrideOf(width);
    image.bgr.resize(image.stride * static_cast<std::size_t>(height));
    // Transparent pixels are laid over white paper.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, image.bgr.data(),
                               static_cast<png_int_32>(image.stride), nullptr))
        throw Error::Input(name + ": not a readable PNG file (" + png.message + ")");
    return image;
}

// Binary PPM: "P6", width, height, maximum value (at most 255), one blank,
// then the red, green, blue bytes; '#' starts a comment in the header.
Image DecodePpm(std::span<const std::uint8_t> bytes, const std::string& name) {
    std::size_t at = 2;
    auto number = [&](const char* what) {
        for (;;) {
            while (at < bytes.size() && std::isspace(bytes[at])) ++at;
            if (at < bytes.size() && bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            else
                break;
        }
        long value = 0;
        std::size_t digits = 0;
        while (at < bytes.size() && std::isdigit(bytes[at]) && digits < 9)
            value = value * 10 + (bytes[at++] - '0'), ++digits;
        if (digits == 0) throw Error::Input(name + ": damaged PPM header (no " + what + ")");
        return value;
    };
    const long width = number("width"), height = number("height"),
               maxValue = number("maximum value");
    if (maxValue <= 0 || maxValue > 255)
        throw Error::Input(name + ": only PPM files with 8-bit samples are read");
    CheckSize(width, height, name);
    if (at >= bytes.size() || !std::isspace(bytes[at]))
        throw Error::Input(name + ": damaged PPM header");
    ++at;
    const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (bytes.size() - at < need) throw Error::Input(name + ": the PPM file is cut short");
    Image image;
    image.width = width;
    image.height = height;
    image.stride = StrideOf(width);
    image.bgr.resize(image.stride * static_cast<std::size_t>(height));
    const std::uint8_t* p = bytes.data() + at;
    for (long y = 0; y < height; ++y) {
        std::uint8_t* q = image.Pixel(0, y);
        for (long x = 0; x < width; ++x, p += 3, q += 3) {
            q[0] = static_cast<std::uint8_t>(p[2] * 255 / maxValue);
            q[1] = static_cast<std::uint8_t>(p[1] * 255 / maxValue);
            q[2] = static_cast<std::uint8_t>(p[0] * 255 / maxValue);
        }
    }
    return image;
}

}  // namespace

Image MakeImage(long width, long height) {
    Image image;
    image.width = width;
    image.height = height;
    image.stride = StrideOf(width);
    image.bgr.assign(image.stride * static_cast<std::size_t>(height), 0xFF);
    return image;
}

Image DecodeImage(std::span<const std::uint8_t> bytes, const std::string& name,
                  ImageMetadata* metadata) {
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJpeg(bytes, name, metadata);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePng(bytes, name, metadata);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6') return DecodePpm(bytes, name);
    throw Error::Input(name + ": not a JPEG, PNG or PPM image");
}

Image ReadImage(const std::filesystem::path& path, ImageMetadata* metadata) {
    const std::vector<std::uint8_t> bytes = ReadInput(path, "photo", kMaxImageBytes);
    return DecodeImage(std::span<const std::uint8_t>(bytes.data(), bytes.size()), path.string(),
                       metadata);
}

namespace {

// libpng writes through the output file, so that every write is checked and
// the sheet appears under its name only when complete.
struct PngTarget {
    OutputFile* file;
};

void WriteToTarget(png_structp png, png_bytep data, png_size_t size) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    if (!target->file->Write(data, size)) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}
void QuietPngWarning(png_structp, png_const_charp) {}
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

void WritePng(const std::filesystem::path& path, long width, long height, const std::uint8_t* rgb) {
    OutputFile file(path);
    PngTarget target{&file};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, QuietPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        const std::string error = file.Error();
        file.Abandon();
        throw Error::System(error.empty() ? path.string() + ": cannot write the PNG file" : error);
    }
    png_set_write_fn(png, &target, WriteToTarget, FlushNothing);
    // As the simulated printers write their sheets: fast and still lossless.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (long y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    file.Commit();
}

void WriteImage(const std::filesystem::path& path, const Image& image) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) *
                                  static_cast<std::size_t>(image.height) * 3);
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            std::uint8_t* q = &rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    if (path.extension() != ".ppm") return WritePng(path, image.width, image.height, rgb.data());
    OutputFile out(path);
    const std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    if (!out.Write(header.data(), header.size()) || !out.Write(rgb.data(), rgb.size()))
        throw Error::System(out.Error());
    out.Commit();
}

}  // namespace luma::host
