#include "host/core/image_io.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

#include "error/error.h"
#include "host/core/image_metadata.h"
#include "host/core/input_file.h"
#include "host/core/output_file.h"

namespace luma::host {
namespace {

// Rounds three bytes per pixel up to a multiple of 4: width 5 gives (15 + 3) / 4 * 4 = 16, one
// byte of padding, while width 4 gives exactly 12.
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
    // Must stay the first member: JpegFail casts libjpeg's pointer to this manager back to the
    // whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // The text is formatted before the jump, into a struct that belongs to DecodeJpeg and so is
    // still there when the setjmp branch reads it.
    std::longjmp(errors->escape, 1);
}

// The coefficient buffer libjpeg keeps for a file of several scans: every
// component's blocks, their rows and columns rounded up to whole MCUs.
unsigned long long CoefficientBytes(const jpeg_decompress_struct& info) {
    unsigned long long bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto round = [](unsigned long long blocks, int factor) {
            return (blocks + static_cast<unsigned>(factor) - 1) / static_cast<unsigned>(factor) *
                   static_cast<unsigned>(factor);
        };
        bytes += round(component.width_in_blocks, component.h_samp_factor) *
                 round(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

std::string Megabytes(unsigned long long bytes) {
    return std::to_string((bytes + 500000) / 1000000) + " MB";
}

// What decoding some rows came to: read, with this many warnings while the
// pixels were read (damage), or not, with libjpeg's message.
struct RowsDecoded {
    bool read = false;
    long warnings = 0;
    std::string error;
};

// Rows [first, last) of the photo into `image`, with a decompressor of their
// own: the rows above are skipped, which reads their entropy-coded data
// without the rest of the work. The part that ends at the bottom reads the
// file to its end.
RowsDecoded DecodeRows(std::span<const std::uint8_t> bytes, Image& image, long first, long last) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.output_message = [](j_common_ptr) {};
    RowsDecoded* result = new RowsDecoded;
    long warningsBeforePixels = 0;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        result->read = false;
        result->error = errors.message;
    } else {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.mem->max_memory_to_use = static_cast<long>(kMaxJpegDecoderBytes);
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        // Warnings before the pixels concern the markers (the header's reader
        // reports those); the ones while the pixels are read mean damage.
        warningsBeforePixels = errors.manager.num_warnings;
        if (first > 0) jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(first));
        while (info.output_scanline < static_cast<JDIMENSION>(last)) {
            JSAMPROW row = image.bgr.data() + info.output_scanline * image.stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        if (info.output_scanline == info.output_height)
            jpeg_finish_decompress(&info);
        else
            jpeg_abort_decompress(&info);
        result->read = true;
        result->warnings = errors.manager.num_warnings - warningsBeforePixels;
        jpeg_destroy_decompress(&info);
    }
    RowsDecoded decoded = std::move(*result);
    delete result;
    return decoded;
}

// A photo of one scan decodes in parts at once, each on a thread of its own:
// a part skips the rows above it, which costs about three fifths of decoding
// them (measured on photo-like files of quality 92), so the parts grow
// shorter towards the bottom for all to end together. The parts give the
// very bytes of one decoder read from the top; a file that gives any part a
// warning is read again in one piece, as damage is. Two parts take about 0.71
// of the time of one decoder and 1.4 times its processor time, three 0.64
// and 1.9 times; a fourth would gain 0.02 for another half.
constexpr unsigned long long kPixelsWorthParts = 1u << 20;
constexpr unsigned kMostParts = 3;

std::vector<long> PartRows(long height, unsigned parts) {
    // Part k ends at c + (1 - 3/5) * (where it starts), c fixed so that the
    // last ends at the bottom.
    std::vector<double> ends{0};
    for (unsigned k = 0; k < parts; ++k) ends.push_back(ends.back() * 0.4 + 1);
    std::vector<long> rows;
    for (double end : ends) rows.push_back(static_cast<long>(end / ends.back() * height));
    rows.back() = height;
    return rows;
}

bool DecodeInParts(std::span<const std::uint8_t> bytes, Image& image) {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned parts = std::min(kMostParts, cores);
    if (parts < 2 ||
        static_cast<unsigned long long>(image.width) * image.height < kPixelsWorthParts)
        return false;
    const std::vector<long> rows = PartRows(image.height, parts);
    std::vector<RowsDecoded> decoded(parts);
    std::vector<std::thread> threads;
    try {
        for (unsigned k = 1; k < parts; ++k)
            threads.emplace_back(
                [&, k] { decoded[k] = DecodeRows(bytes, image, rows[k], rows[k + 1]); });
    } catch (const std::system_error&) {
        for (std::thread& t : threads) t.join();
        return false;
    }
    decoded[0] = DecodeRows(bytes, image, rows[0], rows[1]);
    for (std::thread& t : threads) t.join();
    return std::all_of(decoded.begin(), decoded.end(),
                       [](const RowsDecoded& d) { return d.read && d.warnings == 0; });
}

// The header, read by a decompressor of its own (the pixels are read by
// others): the size the decoder gives, and whether the file has one scan.
ImageHeader ReadJpegHeader(std::span<const std::uint8_t> bytes, const std::string& name,
                           ImageMetadata* metadata) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    // The one place libjpeg's warnings are silenced: they are counted, not
    // printed, and the photo's reader says in its own words which file is
    // damaged (or which profile).
    errors.manager.output_message = [](j_common_ptr) {};
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        throw Error::Input(name + ": not a readable JPEG file (" + errors.message + ")");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (metadata) KeepJpegMetadataMarkers(info);
    jpeg_read_header(&info, TRUE);
    if (metadata) CollectJpegMetadata(info, *metadata);
    if (info.num_components != 1 && info.num_components != 3) {
        jpeg_destroy_decompress(&info);
        throw Error::Input(name + ": JPEG files with " + std::to_string(info.num_components) +
                           " colour components (CMYK) are not read");
    }
    const bool oneScan = !jpeg_has_multiple_scans(&info);
    if (!oneScan) {
        const unsigned long long needed = CoefficientBytes(info);
        if (needed > kMaxJpegDecoderBytes) {
            const std::string size =
                std::to_string(info.image_width) + " x " + std::to_string(info.image_height);
            jpeg_destroy_decompress(&info);
            throw Error::Input(name + ": a progressive JPEG of " + size + " pixels needs " +
                               Megabytes(needed) + " to decode, more than lumetra takes (" +
                               Megabytes(kMaxJpegDecoderBytes) + ")");
        }
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&info);
    ImageHeader header{ImageHeader::Kind::Jpeg, static_cast<long>(info.output_width),
                       static_cast<long>(info.output_height), oneScan};
    jpeg_destroy_decompress(&info);
    CheckSize(header.width, header.height, name);
    return header;
}

Image BlankOfHeader(const ImageHeader& header) {
    Image image;
    image.width = header.width;
    image.height = header.height;
    image.stride = StrideOf(header.width);
    image.bgr.resize(image.stride * static_cast<std::size_t>(header.height));
    return image;
}

Image DecodeJpegPixels(std::span<const std::uint8_t> bytes, const std::string& name,
                       const ImageHeader& header, ImageMetadata* metadata) {
    Image image = BlankOfHeader(header);
    if (header.oneScan && DecodeInParts(bytes, image)) return image;
    const RowsDecoded decoded = DecodeRows(bytes, image, 0, header.height);
    if (!decoded.read)
        throw Error::Input(name + ": not a readable JPEG file (" + decoded.error + ")");
    if (metadata && decoded.warnings > 0) metadata->damaged = true;
    return image;
}

ImageHeader ReadPngHeader(std::span<const std::uint8_t> bytes, const std::string& name,
                          ImageMetadata* metadata) {
    if (metadata) CollectPngMetadata(bytes, *metadata);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw Error::Input(name + ": not a readable PNG file (" + png.message + ")");
    const ImageHeader header{ImageHeader::Kind::Png, static_cast<long>(png.width),
                             static_cast<long>(png.height)};
    png_image_free(&png);
    CheckSize(header.width, header.height, name);
    return header;
}

Image DecodePngPixels(std::span<const std::uint8_t> bytes, const std::string& name,
                      const ImageHeader& header) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw Error::Input(name + ": not a readable PNG file (" + png.message + ")");
    png.format = PNG_FORMAT_BGR;
    Image image;
    try {
        image = BlankOfHeader(header);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    // Transparent pixels are laid over white paper.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, image.bgr.data(),
                               static_cast<png_int_32>(image.stride), nullptr))
        throw Error::Input(name + ": not a readable PNG file (" + png.message + ")");
    return image;
}

// Binary PPM: "P6", width, height, maximum value (at most 255), one blank,
// then the red, green, blue bytes; '#' starts a comment in the header.
ImageHeader ReadPpmHeader(std::span<const std::uint8_t> bytes, const std::string& name) {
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
    ImageHeader header{ImageHeader::Kind::Ppm};
    header.width = number("width");
    header.height = number("height");
    header.maxValue = number("maximum value");
    if (header.maxValue <= 0 || header.maxValue > 255)
        throw Error::Input(name + ": only PPM files with 8-bit samples are read");
    CheckSize(header.width, header.height, name);
    if (at >= bytes.size() || !std::isspace(bytes[at]))
        throw Error::Input(name + ": damaged PPM header");
    header.dataAt = at + 1;
    const std::size_t need =
        static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) * 3;
    if (bytes.size() - header.dataAt < need)
        throw Error::Input(name + ": the PPM file is cut short");
    return header;
}

Image DecodePpmPixels(std::span<const std::uint8_t> bytes, const ImageHeader& header) {
    Image image = BlankOfHeader(header);
    const long maxValue = header.maxValue;
    const std::uint8_t* p = bytes.data() + header.dataAt;
    for (long y = 0; y < image.height; ++y) {
        std::uint8_t* q = image.Pixel(0, y);
        for (long x = 0; x < image.width; ++x, p += 3, q += 3) {
            q[0] = static_cast<std::uint8_t>(p[2] * 255 / maxValue);
            q[1] = static_cast<std::uint8_t>(p[1] * 255 / maxValue);
            q[2] = static_cast<std::uint8_t>(p[0] * 255 / maxValue);
        }
    }
    return image;
}

ImageHeader ReadHeader(std::span<const std::uint8_t> bytes, const std::string& name,
                       ImageMetadata* metadata) {
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ReadJpegHeader(bytes, name, metadata);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return ReadPngHeader(bytes, name, metadata);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6') return ReadPpmHeader(bytes, name);
    throw Error::Input(name + ": not a JPEG, PNG or PPM image");
}

Image DecodePixels(std::span<const std::uint8_t> bytes, const std::string& name,
                   const ImageHeader& header, ImageMetadata* metadata) {
    switch (header.kind) {
        case ImageHeader::Kind::Jpeg:
            return DecodeJpegPixels(bytes, name, header, metadata);
        case ImageHeader::Kind::Png:
            return DecodePngPixels(bytes, name, header);
        case ImageHeader::Kind::Ppm:
            break;
    }
    return DecodePpmPixels(bytes, header);
}

}  // namespace

Image MakeImage(long width, long height) {
    Image image;
    image.width = width;
    image.height = height;
    image.stride = StrideOf(width);
    // Uses assign with a value, not resize, because resize would leave the bytes uninitialised.
    image.bgr.assign(image.stride * static_cast<std::size_t>(height), 0xFF);
    return image;
}

Image DecodeImage(std::span<const std::uint8_t> bytes, const std::string& name,
                  ImageMetadata* metadata) {
    return DecodePixels(bytes, name, ReadHeader(bytes, name, metadata), metadata);
}

ImageFile::ImageFile(const std::filesystem::path& path, ImageMetadata* metadata)
    : bytes_(ReadInput(path, "photo", kMaxImageBytes)),
      name_(path.string()),
      header_(ReadHeader(bytes_, name_, metadata)),
      metadata_(metadata) {}

Image ImageFile::Decode() const { return DecodePixels(bytes_, name_, header_, metadata_); }

Image ReadImage(const std::filesystem::path& path, ImageMetadata* metadata) {
    return ImageFile(path, metadata).Decode();
}

namespace {

// libpng writes through the output file, so that every write is checked and
// the sheet appears under its name only when complete.
struct PngTarget {
    OutputFile* file;
};

void WriteToTarget(png_structp png, png_bytep data, png_size_t size) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    // png_error does not return: it runs PngFail, which jumps back to the setjmp in WritePng.
    if (!target->file->Write(data, size)) png_error(png, "write failed");
}

// Given to libpng so that it does not fall back on its own flush, which expects a stdio FILE.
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
    // Fast and still lossless.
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
