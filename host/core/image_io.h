// Photos in and sheets out: JPEG (libjpeg-turbo), PNG (libpng) and binary
// PPM are read into 24-bit blue-green-red rows as the engine's bitmaps hold
// them; sheets and pages are written as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/core/pixel_memory.h"

namespace luma::host {
struct ImageMetadata;

// A buffer whose bytes are not cleared when it grows: a decoder writes every
// one of them anyway, and clearing a photo's megabytes first costs as much as
// copying them. Its memory is pixel memory (pixel_memory.h).
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Top-down rows of `stride` bytes (a multiple of 4), three bytes per pixel:
// blue, green, red.
struct Image {
    long width = 0;
    long height = 0;
    std::size_t stride = 0;
    PixelBuffer bgr;

    const std::uint8_t* Pixel(long x, long y) const { return bgr.data() + y * stride + 3 * x; }
    std::uint8_t* Pixel(long x, long y) { return bgr.data() + y * stride + 3 * x; }
};

// A white image of the given size.
Image MakeImage(long width, long height);

// The largest photo read, in pixels: its size comes from the file.
inline constexpr std::size_t kMaxImagePixels = 200u * 1000 * 1000;
// The most memory the JPEG decoder may take besides the photo itself. A
// progressive file holds every coefficient of the image until its last scan
// (two bytes a sample), however small the file: a 48-megapixel photo needs
// 144 MB of them (288 MB without chroma subsampling), a 14000 x 14000 one
// that a megabyte describes 588 MB.
inline constexpr std::size_t kMaxJpegDecoderBytes = std::size_t{320} << 20;

// What a photo file's header says, known before any pixel is decoded.
struct ImageHeader {
    enum class Kind { Jpeg, Png, Ppm };
    Kind kind = Kind::Jpeg;
    long width = 0;
    long height = 0;
    bool oneScan = true;     // JPEG: one scan, so the pixels decode in parts
    std::size_t dataAt = 0;  // PPM: where the samples start
    long maxValue = 255;     // PPM: the samples' maximum value
};

// By content, not by name. Throws luma::Error (Input) naming the file and
// what is wrong.
// With `metadata`, the file's EXIF block and colour profile are kept there.
Image ReadImage(const std::filesystem::path& path, ImageMetadata* metadata = nullptr);
Image DecodeImage(std::span<const std::uint8_t> bytes, const std::string& name,
                  ImageMetadata* metadata = nullptr);

// A photo file read and its header understood: its size (and the metadata)
// are known at once, its pixels when Decode() is called, which may be on
// another thread. Both throw as ReadImage does; Decode() marks `metadata`
// damaged when it was.
class ImageFile {
  public:
    ImageFile(const std::filesystem::path& path, ImageMetadata* metadata);
    const ImageHeader& Header() const { return header_; }
    Image Decode() const;

  private:
    std::vector<std::uint8_t> bytes_;
    std::string name_;
    ImageHeader header_;
    ImageMetadata* metadata_;
};

// `rgb` holds width × height pixels of red, green, blue, top row first.
// Writing throws luma::Error (System) naming the file.
void WritePng(const std::filesystem::path& path, long width, long height, const std::uint8_t* rgb);
// The image as PNG or PPM (by the extension: .ppm, else PNG).
void WriteImage(const std::filesystem::path& path, const Image& image);

}  // namespace luma::host
