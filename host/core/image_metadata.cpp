/*
 * Pulls the EXIF block, the colour profile and the greyness of a photo out of its JPEG markers or
 * PNG chunks into ImageMetadata. For JPEG it works inside the caller's decoder:
 * KeepJpegMetadataMarkers goes before jpeg_read_header and CollectJpegMetadata after it. For PNG
 * it runs a reader of its own over the bytes.
 */
#include "host/core/image_metadata.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace luma::host {
namespace {

constexpr unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::string lastWarning;
};

void ReadFromSpan(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `at` never passes the end, so the subtraction cannot wrap, and png_error leaves by a jump
    // before anything is copied.
    if (source->bytes.size() - source->at < count) png_error(png, "cut short");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

void KeepWarning(png_structp png, png_const_charp message) {
    static_cast<PngSource*>(png_get_error_ptr(png))->lastWarning = message;
}

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

void KeepJpegMetadataMarkers(jpeg_decompress_struct& info) {
    // 0xFFFF is above the longest data a marker can carry, so none is cut.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
}

void CollectJpegMetadata(jpeg_decompress_struct& info, ImageMetadata& metadata) {
    metadata.grey = info.num_components == 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        // Other data, such as XMP, also travels in APP1, so the header decides. The first block
        // with bytes after its six-byte header wins and is stored without that header.
        if (m->marker != JPEG_APP0 + 1 || m->data_length <= sizeof kExifHeader) continue;
        if (std::memcmp(m->data, kExifHeader, sizeof kExifHeader) != 0) continue;
        metadata.exif.assign(m->data + sizeof kExifHeader, m->data + m->data_length);
        break;
    }
    // libjpeg joins the numbered APP2 chunks itself and refuses a set with
    // gaps or repeats.
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&info, &profile, &length) && profile) {
        if (length <= kMaxMetadataBytes) metadata.iccProfile.assign(profile, profile + length);
        // libjpeg allocates the joined profile with malloc and leaves freeing it to the caller.
        std::free(profile);
    } else {
        // The call also fails when there is no profile at all; only a chunk with the ICC signature
        // (11 letters and the closing zero) makes it a refusal.
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
            if (m->marker == JPEG_APP0 + 2 && m->data_length >= 12 &&
                std::memcmp(m->data, "ICC_PROFILE", 12) == 0) {
                metadata.profileRefused = "its APP2 chunks do not form one profile";
                break;
            }
    }
}

void CollectPngMetadata(std::span<const std::uint8_t> bytes, ImageMetadata& metadata) {
    PngSource source{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, Fail, KeepWarning);
    if (!png) return;
    png_infop info = png_create_info_struct(png);
    // Errors end the pass silently; DecodePng then reads the same bytes and reports what it cannot
    // decode.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return;
    }
    png_set_read_fn(png, &source, ReadFromSpan);
    png_set_chunk_malloc_max(png, kMaxMetadataBytes);
    png_read_info(png, info);
    // Palette images carry the colour bit and so do not count as grey; grey with alpha does.
    metadata.grey = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    // The block and the profile belong to `info`, so they are copied before it is destroyed.
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif && exifLength > 0)
        metadata.exif.assign(exif, exif + exifLength);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
        metadata.iccProfile.assign(profile, profile + profileLength);
    else if (source.lastWarning.find("iCCP") != std::string::npos)
        metadata.profileRefused = source.lastWarning;
    png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace luma::host
