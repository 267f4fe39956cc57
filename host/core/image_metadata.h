// What a photo file says about its pixels besides the pixels: the EXIF block
// (orientation) and the embedded colour profile. Collected while the image is
// decoded, by the decoders' own libraries; interpreted elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace luma::host {

// Above this the blocks are not kept: no camera writes more, and a file that
// claims more is not trusted with the memory.
inline constexpr std::size_t kMaxMetadataBytes = 16u << 20;

struct ImageMetadata {
    std::vector<std::uint8_t> exif;        // the TIFF block, without JPEG's "Exif\0\0" header
    std::vector<std::uint8_t> iccProfile;  // the whole profile (JPEG's APP2 chunks joined)
    std::string profileRefused;  // the decoder's reason when it dropped a profile it found
    bool grey = false;           // the file holds one channel
    bool damaged =
        false;  // the decoder met damage (cut short, corrupt data) and read what it could
};

// JPEG: ask for the APP1 and APP2 markers before the header is read, and
// collect them after it. Must run inside the decoder's error recovery, which
// keeps libjpeg's warnings off standard error.
void KeepJpegMetadataMarkers(jpeg_decompress_struct& info);
void CollectJpegMetadata(jpeg_decompress_struct& info, ImageMetadata& metadata);

// PNG: the eXIf and iCCP chunks before the image data. A file libpng cannot
// read this far leaves the metadata empty; decoding the pixels reports it.
void CollectPngMetadata(std::span<const std::uint8_t> bytes, ImageMetadata& metadata);

}  // namespace luma::host
