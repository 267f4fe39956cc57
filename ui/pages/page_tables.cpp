/*
 * Loads model, paper and string data from the dialog module and turns them into records or text,
 * giving an empty result when a load fails. Each loader is released before its function returns,
 * so the result has to be built first. LoadModelPaper chains the model and paper lookups.
 */
#include "ui/pages/page_tables.h"

#include "ui/framework/dialog_base.h"
#include "ui/framework/string_loader.h"
#include "ui/framework/table_record_loaders.h"

namespace luma::ui {

std::optional<settings::ModelRecord> LoadModel(SHORT modelNumber) {
    framework::ModelRecordLoader loader(framework::DialogBase::Module());
    if (!loader.Load(modelNumber)) return std::nullopt;
    // The data belongs to the module image, which outlives the page.
    auto record = settings::ModelRecord::FromData(loader.Data(), loader.Size());
    loader.Release();
    return record;
}

std::optional<settings::PaperRecord> LoadPaper(SHORT paperCode) {
    framework::PaperRecordLoader loader(framework::DialogBase::Module());
    if (!loader.Load(paperCode)) return std::nullopt;
    auto record = settings::PaperRecord::FromData(loader.Data(), loader.Size());
    loader.Release();
    return record;
}

std::optional<settings::PaperRecord> LoadModelPaper(SHORT modelNumber, int paperIndex) {
    auto model = LoadModel(modelNumber);
    if (!model || paperIndex < 0 || static_cast<std::size_t>(paperIndex) >= model->PaperCount())
        return std::nullopt;
    // The index is a position in the model's own list, so it is translated into a paper code
    // first.
    return LoadPaper(model->PaperCode(static_cast<std::size_t>(paperIndex)));
}

std::u16string LoadText(UINT id) {
    framework::StringLoader loader(framework::DialogBase::Module());
    if (!loader.Load(id)) return {};
    // Copied by length while the loader still holds the string.
    std::u16string text(loader.Text(), static_cast<std::size_t>(loader.Length()));
    loader.Release();
    return text;
}

// Paper code 296, for example, gives string id 68.
std::u16string PaperName(SHORT paperCode) { return LoadText(static_cast<UINT>(paperCode - 228)); }

}  // namespace luma::ui
