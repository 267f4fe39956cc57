/*
 * Reads a model record and the paper records it names from the module's resources into plain
 * structures that outlive the loaders. LoadModelFacts walks the model's paper codes and calls
 * LoadPaper for each, keeping the order of the record. A record that cannot be loaded gives
 * nullopt, not a partly filled result.
 */
#include "ui/paper_tables.h"

#include "ui/framework/module_handle.h"
#include "ui/framework/table_record_loaders.h"

namespace luma::ui {
namespace {

std::optional<PaperFacts> LoadPaper(SHORT paperCode) {
    framework::PaperRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(paperCode)) return std::nullopt;
    const auto record = loader.Record();  // nothing when shorter than it claims
    if (!record) return std::nullopt;
    PaperFacts paper;
    paper.code = record->Code();
    // 16-bit products, as the settings record stores them.
    paper.widthTenthsMm = static_cast<SHORT>(record->WidthMm() * 10);
    paper.lengthTenthsMm = static_cast<SHORT>(record->LengthMm() * 10);
    // The entries are copied into the result while the record is still loaded; Release comes
    // after.
    for (std::size_t k = 0; k < record->EntryCount(); ++k) {
        const settings::ResolutionEntry entry = record->Entry(k);
        paper.resolutions.push_back({entry.xResolution, entry.yResolution});
    }
    loader.Release();
    return paper;
}

}  // namespace

// Reads no paper records, so it still answers when one of the model's papers is missing.
std::optional<SHORT> LoadMaximumCopies(SHORT modelNumber) {
    framework::ModelRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(modelNumber)) return std::nullopt;
    const auto record = loader.Record();
    if (!record) return std::nullopt;
    return record->MaxCopies();
}

std::optional<ModelFacts> LoadModelFacts(SHORT modelNumber) {
    framework::ModelRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(modelNumber)) return std::nullopt;
    const auto record = loader.Record();
    if (!record) return std::nullopt;
    ModelFacts model;
    model.maximumCopies = record->MaxCopies();
    for (std::size_t i = 0; i < record->PaperCount(); ++i) {
        auto paper = LoadPaper(record->PaperCode(i));
        // One missing paper fails the whole model, so callers do not see a shortened list.
        if (!paper) return std::nullopt;
        model.papers.push_back(std::move(*paper));
    }
    return model;
}

}  // namespace luma::ui
