// What the pages read from the module: the model and paper tables and the
// strings, through the framework's loaders.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"
#include "settings/model_record.h"
#include "settings/paper_record.h"

namespace luma::ui {

std::optional<settings::ModelRecord> LoadModel(SHORT modelNumber);
std::optional<settings::PaperRecord> LoadPaper(SHORT paperCode);
// The paper at `paperIndex` of the model's list; nothing past its end.
std::optional<settings::PaperRecord> LoadModelPaper(SHORT modelNumber, int paperIndex);
// The string in the platform's language; empty when there is none.
std::u16string LoadText(UINT id);
// A paper's name: string id paper code - 228.
std::u16string PaperName(SHORT paperCode);

}  // namespace luma::ui
