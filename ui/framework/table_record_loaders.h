// Loaders of the model and paper tables (records of signed 16-bit words).
#pragma once

#include <cstdint>
#include <optional>

#include "ui/framework/resource_loader.h"

namespace luma::framework {

inline constexpr WORD kModelRecordType = 500;
inline constexpr WORD kPaperRecordType = 600;

// A loaded table record read word by word; words past its end read as absent.
class WordRecord {
public:
    WordRecord(const void* data, DWORD size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    std::optional<SHORT> Word(int index) const;
    int WordCount() const { return static_cast<int>(size_ / 2); }

private:
    const std::uint8_t* data_;
    DWORD size_;
};

// Type 500, id 300 + model number (1-based).
class ModelRecordLoader : public ResourceLoader {
public:
    explicit ModelRecordLoader(HMODULE module) : ResourceLoader(module, kModelRecordType) {}
    WordRecord Record() const { return WordRecord(Data(), Size()); }

protected:
    int IdForKey(int modelNumber) const override { return 300 + modelNumber; }
};

// Type 600, id paper code + 9.
class PaperRecordLoader : public ResourceLoader {
public:
    explicit PaperRecordLoader(HMODULE module) : ResourceLoader(module, kPaperRecordType) {}
    WordRecord Record() const { return WordRecord(Data(), Size()); }

protected:
    int IdForKey(int paperCode) const override { return paperCode + 9; }
};

}  // namespace luma::framework
