// The printer's parameter pages 0x20 (image size), 0x21 (print options) and
// 0x22 (image quality). The SCSI model receives them by MODE SELECT, the
// LPT/USB model inside its block stream; both read a page the same way: bytes
// 2-7 are a 48-bit field map, most significant bit of byte 2 first, and bit i
// set means that the field starting at page byte i carries a new value.
// The offsets are the printer's own, kept apart from the driver's (wire/,
// portmon/mode_pages.cpp) on purpose: the simulator checks what they write.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace luma::sim {

inline constexpr std::size_t kParameterPageSize = 48;
inline constexpr std::uint8_t kParameterPageLength = 0x2E;

inline constexpr std::uint8_t kPageImageSize = 0x20;
inline constexpr std::uint8_t kPagePrintOptions = 0x21;
inline constexpr std::uint8_t kPageImageQuality = 0x22;

// Field offsets within the pages.
namespace field {
inline constexpr std::uint8_t kHeadDots = 12;  // 0x20, 2 bytes (LPT/USB: image width)
inline constexpr std::uint8_t kFeedDots = 14;  // 0x20, 2 bytes (LPT/USB: image height)
inline constexpr std::uint8_t kPlane = 19;     // 0x20, 1 byte (LPT/USB: pixel format)
inline constexpr std::uint8_t kTurn = 24;      // 0x21, 2 bytes, quarter turn in the low byte
inline constexpr std::uint8_t kCopies = 26;    // 0x21, 1 byte, 0xFF = continuous
inline constexpr std::uint8_t kCut1 = 30;      // 0x21, 2 bytes, top bit = cut here
inline constexpr std::uint8_t kCut2 = 32;
inline constexpr std::uint8_t kCut3 = 34;
inline constexpr std::uint8_t kPrintingMode = 36;  // 0x21, 2 bytes
inline constexpr std::uint8_t kMarginCut = 47;     // 0x21, 1 byte
inline constexpr std::uint8_t kSharpness = 8;      // 0x22, 1 byte
inline constexpr std::uint8_t kDensity = 10;       // 0x22, 1 byte
}  // namespace field

enum class PageResult {
    Applied,
    UnknownPage,   // page code not 0x20-0x22
    BadLength,     // fewer than 48 bytes or a page length other than 0x2E
    UnknownField,  // the field map marks a byte where no field starts
};

class ParameterPages {
  public:
    // Reads one page; nothing is changed unless the whole page is valid.
    PageResult Apply(std::span<const std::uint8_t> page);

    // Forgets every value: the next page setup starts from scratch.
    void Reset();

    // The page as it stands (map bytes zero), for MODE SENSE.
    std::array<std::uint8_t, kParameterPageSize> Current(std::uint8_t code) const;

    // A field's value, or empty when no page since Reset() has set it.
    std::optional<std::uint16_t> Field16(std::uint8_t code, std::uint8_t offset) const;
    std::optional<std::uint8_t> Field8(std::uint8_t code, std::uint8_t offset) const;

  private:
    struct Page {
        std::array<std::uint8_t, kParameterPageSize> bytes{};
        std::array<bool, kParameterPageSize> set{};
    };
    static std::optional<std::size_t> IndexOf(std::uint8_t code);
    std::array<Page, 3> pages_{};
};

}  // namespace luma::sim
