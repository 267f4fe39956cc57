// Loaders of the model and paper tables; each loads on construction.
#pragma once

#include <optional>

#include "settings/eng_resource_loader.h"
#include "settings/model_record.h"
#include "settings/paper_record.h"

namespace luma::settings {

class EngModelRecordLoader final : public EngResourceLoader {
  public:
    EngModelRecordLoader(HANDLE module, int modelNumber);
    BOOL Load(int modelNumber) override;
    // Empty when absent or malformed.
    std::optional<ModelRecord> Record() const;
};

class EngPaperRecordLoader final : public EngResourceLoader {
  public:
    EngPaperRecordLoader(HANDLE module, int paperCode);
    BOOL Load(int paperCode) override;
    std::optional<PaperRecord> Record() const;
};

// Convenience for code that only reads: the record of a model or paper from
// the process-wide module.
std::optional<ModelRecord> LoadModelRecord(int modelNumber);
std::optional<PaperRecord> LoadPaperRecord(int paperCode);

}  // namespace luma::settings
