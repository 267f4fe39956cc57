/*
 * Turns a model number or paper code into a resource id, looks it up through the base class and
 * parses the bytes found into an optional record. Constructors load at once, so callers go
 * straight to Record(), which is empty after a failed lookup.
 */
#include "settings/eng_record_loaders.h"

namespace luma::settings {

EngModelRecordLoader::EngModelRecordLoader(HANDLE module, int modelNumber)
    : EngResourceLoader(module, kModelRecordType) {
    Load(modelNumber);
}

BOOL EngModelRecordLoader::Load(int modelNumber) {
    return LoadId(kModelRecordIdBase + modelNumber);
}

std::optional<ModelRecord> EngModelRecordLoader::Record() const {
    if (!Data()) return std::nullopt;
    return ModelRecord::FromData(Data(), Size());
}

EngPaperRecordLoader::EngPaperRecordLoader(HANDLE module, int paperCode)
    : EngResourceLoader(module, kPaperRecordType) {
    Load(paperCode);
}

BOOL EngPaperRecordLoader::Load(int paperCode) { return LoadId(paperCode + kPaperRecordIdOffset); }

std::optional<PaperRecord> EngPaperRecordLoader::Record() const {
    if (!Data()) return std::nullopt;
    return PaperRecord::FromData(Data(), Size());
}

std::optional<ModelRecord> LoadModelRecord(int modelNumber) {
    // The null module leaves the process-wide one unchanged, so this reads from whichever module
    // was set earlier.
    EngModelRecordLoader loader(nullptr, modelNumber);
    return loader.Record();
}

std::optional<PaperRecord> LoadPaperRecord(int paperCode) {
    EngPaperRecordLoader loader(nullptr, paperCode);
    return loader.Record();
}

}  // namespace luma::settings
