/*
 * Checks model and paper tables once, when they are built, so that the counts they declare can be
 * relied on as loop limits later. The records keep a view of the data, not a copy, so the data
 * must outlive them.
 */
#include "settings/model_record.h"
#include "settings/paper_record.h"

namespace luma::settings {

std::optional<ModelRecord> ModelRecord::FromData(const void* data, std::size_t bytes) {
    RecordWords words(data, bytes);
    if (words.Count() < kModelRecordFixedWords) return std::nullopt;
    const SHORT papers = words.At(9);
    // The sign is tested before the cast, which would turn -1 into a huge count. Three papers need
    // 10 + 3 = 13 words.
    if (papers < 0 || words.Count() < kModelRecordFixedWords + static_cast<std::size_t>(papers))
        return std::nullopt;
    return ModelRecord(words);
}

std::optional<PaperRecord> PaperRecord::FromData(const void* data, std::size_t bytes) {
    RecordWords words(data, bytes);
    if (words.Count() < kPaperRecordFixedWords) return std::nullopt;
    const SHORT entries = words.At(12);
    // Two entries need 13 + 2 * 5 = 23 words.
    if (entries < 0 || words.Count() < kPaperRecordFixedWords + static_cast<std::size_t>(entries) *
                                                                    kResolutionEntryWords)
        return std::nullopt;
    return PaperRecord(words);
}

ResolutionEntry PaperRecord::Entry(std::size_t index) const {
    if (index >= EntryCount()) return ResolutionEntry{};
    // Entry 1 starts at word 13 + 5 = 18.
    const std::size_t base = kPaperRecordFixedWords + index * kResolutionEntryWords;
    return ResolutionEntry{words_.At(base), words_.At(base + 1), words_.At(base + 2),
                           words_.At(base + 3), words_.At(base + 4)};
}

}  // namespace luma::settings
