// Loads one string of the module's string table (type 6) into a zero-filled
// buffer of its own, in the language the platform picked.
#pragma once

#include <string>

#include "platform/types.h"

namespace luma::framework {

class StringLoader {
public:
    explicit StringLoader(HINSTANCE module);
    ~StringLoader();
    StringLoader(const StringLoader&) = delete;
    StringLoader& operator=(const StringLoader&) = delete;

    // TRUE when the string exists and is not empty.
    BOOL Load(UINT id);
    void Release();
    // Null until a load succeeded.
    LPCWSTR Text() const { return text_; }
    std::u16string String() const { return text_ ? std::u16string(text_) : std::u16string(); }
    // Buffer size in characters of the last successful load (32, 64, ...).
    int Capacity() const { return capacity_; }

    static constexpr int kGrowth = 32;

private:
    HGLOBAL block_ = nullptr;
    LPWSTR text_ = nullptr;
    int capacity_ = 0;
};

}  // namespace luma::framework
