// A paper's table: size, printable offsets, turns, cut limits, the head and
// feed dots, and its resolution entries. Resource type 600, id code + 9.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/types.h"
#include "settings/record_words.h"
#include "settings/resolution_entry.h"

namespace luma::settings {

inline constexpr int kPaperRecordType = 600;
inline constexpr int kPaperRecordIdOffset = 9;
inline constexpr std::size_t kPaperRecordFixedWords = 13;

class PaperRecord {
  public:
    // Empty when the data is too short for its own resolution entries.
    static std::optional<PaperRecord> FromData(const void* data, std::size_t bytes);

    SHORT Code() const { return words_.At(0); }
    SHORT WidthMm() const { return words_.At(1); }
    SHORT LengthMm() const { return words_.At(2); }
    SHORT PortraitOffsetX() const { return words_.At(3); }
    SHORT PortraitOffsetY() const { return words_.At(4); }
    SHORT LandscapeOffsetX() const { return words_.At(5); }
    SHORT LandscapeOffsetY() const { return words_.At(6); }
    SHORT PortraitTurned() const { return words_.At(7); }
    SHORT PresetCutCount() const { return words_.At(8); }
    SHORT CustomCutLimit() const { return words_.At(9); }
    SHORT HeadWidthDots() const { return words_.At(10); }
    SHORT FeedLengthDots() const { return words_.At(11); }
    std::size_t EntryCount() const { return static_cast<std::size_t>(words_.At(12)); }
    ResolutionEntry Entry(std::size_t index) const;
    SHORT Word(std::size_t index) const { return words_.At(index); }
    std::size_t WordCount() const { return words_.Count(); }

  private:
    explicit PaperRecord(RecordWords words) : words_(words) {}
    RecordWords words_;
};

}  // namespace luma::settings
