// Loaders of the model and paper tables: they find a record by its key in
// the plug-in's resources; the settings' ModelRecord and PaperRecord read it.
#pragma once

#include <optional>

#include "settings/model_record.h"
#include "settings/paper_record.h"
#include "ui/framework/resource_loader.h"

namespace luma::framework {

// Type 500, id 300 + model number (1-based).
class ModelRecordLoader : public ResourceLoader {
  public:
    explicit ModelRecordLoader(HMODULE module)
        : ResourceLoader(module, settings::kModelRecordType) {}
    // Nothing when no record is loaded or the loaded one is too short for its papers.
    std::optional<settings::ModelRecord> Record() const {
        return settings::ModelRecord::FromData(Data(), Size());
    }

  protected:
    int IdForKey(int modelNumber) const override {
        return settings::kModelRecordIdBase + modelNumber;
    }
};

// Type 600, id paper code + 9.
class PaperRecordLoader : public ResourceLoader {
  public:
    explicit PaperRecordLoader(HMODULE module)
        : ResourceLoader(module, settings::kPaperRecordType) {}
    // Nothing when no record is loaded or the loaded one is too short for its entries.
    std::optional<settings::PaperRecord> Record() const {
        return settings::PaperRecord::FromData(Data(), Size());
    }

  protected:
    int IdForKey(int paperCode) const override {
        return paperCode + settings::kPaperRecordIdOffset;
    }
};

}  // namespace luma::framework
