/*
 * Stores the parameter pages a host sends and remembers which of their fields have arrived. Apply
 * checks a whole page first and only then copies the fields whose bits are raised in the page's
 * map. The Field readers answer only for fields marked as set, so a caller can tell a field never
 * sent from one sent as zero. Reset drops values and marks together.
 */
#include "sim/parameter_pages.h"

#include "sim/bytes.h"

namespace luma::sim {
namespace {

struct FieldSpan {
    std::uint8_t offset;
    std::uint8_t length;
};

constexpr FieldSpan kImageSizeFields[] = {
    {field::kHeadDots, 2}, {field::kFeedDots, 2}, {field::kPlane, 1}};
constexpr FieldSpan kPrintOptionFields[] = {
    {field::kTurn, 2}, {field::kCopies, 1},       {field::kCut1, 2},     {field::kCut2, 2},
    {field::kCut3, 2}, {field::kPrintingMode, 2}, {field::kMarginCut, 1}};
constexpr FieldSpan kImageQualityFields[] = {{field::kSharpness, 1}, {field::kDensity, 1}};

std::span<const FieldSpan> FieldsOf(std::size_t index) {
    switch (index) {
        case 0:
            return kImageSizeFields;
        case 1:
            return kPrintOptionFields;
        default:
            return kImageQualityFields;
    }
}

std::optional<FieldSpan> FieldAt(std::size_t index, std::size_t offset) {
    for (const FieldSpan& f : FieldsOf(index))
        if (f.offset == offset) return f;
    return std::nullopt;
}

bool MapBit(std::span<const std::uint8_t> page, std::size_t bit) {
    // The map starts at byte 2, highest bit first: bit 10 is mask 0x20 in byte 3.
    return (page[2 + bit / 8] & (0x80u >> (bit % 8))) != 0;
}

}  // namespace

std::optional<std::size_t> ParameterPages::IndexOf(std::uint8_t code) {
    if (code < kPageImageSize || code > kPageImageQuality) return std::nullopt;
    return static_cast<std::size_t>(code - kPageImageSize);
}

PageResult ParameterPages::Apply(std::span<const std::uint8_t> page) {
    if (page.size() < kParameterPageSize) return PageResult::BadLength;
    const auto index = IndexOf(page[0]);
    if (!index) return PageResult::UnknownPage;
    if (page[1] != kParameterPageLength) return PageResult::BadLength;
    // Every raised bit is checked before anything is stored, so a refused page leaves the old
    // values as they were. A bit for the second byte of a two-byte field is refused too, since
    // only starting offsets are known.
    for (std::size_t bit = 0; bit < kParameterPageSize; ++bit)
        if (MapBit(page, bit) && !FieldAt(*index, bit)) return PageResult::UnknownField;
    Page& target = pages_[*index];
    for (std::size_t bit = 0; bit < kParameterPageSize; ++bit) {
        if (!MapBit(page, bit)) continue;
        const FieldSpan f = *FieldAt(*index, bit);
        for (std::size_t i = 0; i < f.length; ++i) target.bytes[f.offset + i] = page[f.offset + i];
        // Only the field's first byte is marked, so readers must ask by starting offset.
        target.set[f.offset] = true;
    }
    return PageResult::Applied;
}

void ParameterPages::Reset() { pages_ = {}; }

std::array<std::uint8_t, kParameterPageSize> ParameterPages::Current(std::uint8_t code) const {
    std::array<std::uint8_t, kParameterPageSize> bytes{};
    // An unknown code yields a zeroed page that still carries that code and the length.
    if (const auto index = IndexOf(code)) bytes = pages_[*index].bytes;
    bytes[0] = code;
    bytes[1] = kParameterPageLength;
    return bytes;
}

std::optional<std::uint16_t> ParameterPages::Field16(std::uint8_t code, std::uint8_t offset) const {
    const auto index = IndexOf(code);
    // A 16-bit value needs a following byte, so the page's last offset is refused.
    if (!index || offset + 1u >= kParameterPageSize || !pages_[*index].set[offset])
        return std::nullopt;
    return ReadBe16(pages_[*index].bytes, offset);
}

std::optional<std::uint8_t> ParameterPages::Field8(std::uint8_t code, std::uint8_t offset) const {
    const auto index = IndexOf(code);
    if (!index || offset >= kParameterPageSize || !pages_[*index].set[offset]) return std::nullopt;
    return pages_[*index].bytes[offset];
}

}  // namespace luma::sim
