#include "ui/paper_tables.h"

#include "ui/framework/module_handle.h"
#include "ui/framework/table_record_loaders.h"

namespace luma::ui {
namespace {

constexpr int kModelMaxCopies = 2;
constexpr int kModelPaperCount = 9;
constexpr int kModelFirstPaper = 10;
constexpr int kPaperCode = 0;
constexpr int kPaperWidthMm = 1;
constexpr int kPaperLengthMm = 2;
constexpr int kPaperResolutionCount = 12;
constexpr int kPaperFirstResolution = 13;
constexpr int kResolutionWords = 5;
constexpr int kResolutionX = 2;
constexpr int kResolutionY = 3;

std::optional<PaperFacts> LoadPaper(SHORT paperCode) {
    framework::PaperRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(paperCode)) return std::nullopt;
    framework::WordRecord record = loader.Record();
    auto code = record.Word(kPaperCode);
    auto width = record.Word(kPaperWidthMm);
    auto length = record.Word(kPaperLengthMm);
    auto count = record.Word(kPaperResolutionCount);
    if (!code || !width || !length || !count || *count < 0) return std::nullopt;
    PaperFacts paper;
    paper.code = *code;
    // 16-bit products, as the settings record stores them.
    paper.widthTenthsMm = static_cast<SHORT>(*width * 10);
    paper.lengthTenthsMm = static_cast<SHORT>(*length * 10);
    for (int k = 0; k < *count; ++k) {
        int base = kPaperFirstResolution + kResolutionWords * k;
        auto x = record.Word(base + kResolutionX);
        auto y = record.Word(base + kResolutionY);
        if (!x || !y) return std::nullopt;  // the record is shorter than it claims
        paper.resolutions.push_back({*x, *y});
    }
    loader.Release();
    return paper;
}

}  // namespace

std::optional<SHORT> LoadMaximumCopies(SHORT modelNumber) {
    framework::ModelRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(modelNumber)) return std::nullopt;
    return loader.Record().Word(kModelMaxCopies);
}

std::optional<ModelFacts> LoadModelFacts(SHORT modelNumber) {
    framework::ModelRecordLoader loader(framework::ResourceModule());
    if (!loader.Load(modelNumber)) return std::nullopt;
    framework::WordRecord record = loader.Record();
    auto copies = record.Word(kModelMaxCopies);
    auto count = record.Word(kModelPaperCount);
    if (!copies || !count || *count < 0) return std::nullopt;
    ModelFacts model;
    model.maximumCopies = *copies;
    for (int i = 0; i < *count; ++i) {
        auto code = record.Word(kModelFirstPaper + i);
        if (!code) return std::nullopt;
        auto paper = LoadPaper(*code);
        if (!paper) return std::nullopt;
        model.papers.push_back(std::move(*paper));
    }
    return model;
}

}  // namespace luma::ui
