// A model's table: resolution, copy limit, command set, the options it offers
// and its papers. Resource type 500, id 300 + model number.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/types.h"
#include "settings/record_words.h"

namespace luma::settings {

inline constexpr int kModelRecordType = 500;
inline constexpr int kModelRecordIdBase = 300;
inline constexpr std::size_t kModelRecordFixedWords = 10;

class ModelRecord {
  public:
    // Empty when the data is too short for its own paper list.
    static std::optional<ModelRecord> FromData(const void* data, std::size_t bytes);

    SHORT XResolution() const { return words_.At(0); }
    SHORT YResolution() const { return words_.At(1); }
    SHORT MaxCopies() const { return words_.At(2); }
    SHORT CommandSet() const { return words_.At(3); }
    bool OffersMarginCut() const { return words_.At(4) != 0; }
    bool OffersPrintMethod() const { return words_.At(5) != 0; }
    bool OffersDensity() const { return words_.At(7) != 0; }
    bool OffersUserSharpness() const { return words_.At(8) != 0; }
    std::size_t PaperCount() const { return static_cast<std::size_t>(words_.At(9)); }
    // In the order the pages list them; the first is the default paper.
    SHORT PaperCode(std::size_t index) const {
        return index < PaperCount() ? words_.At(kModelRecordFixedWords + index) : 0;
    }
    SHORT Word(std::size_t index) const { return words_.At(index); }
    std::size_t WordCount() const { return words_.Count(); }

  private:
    explicit ModelRecord(RecordWords words) : words_(words) {}
    RecordWords words_;
};

}  // namespace luma::settings
