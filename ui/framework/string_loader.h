// Loads one string of the module's string table, in the language the
// platform picked, into a zero-filled buffer that the loader owns.
#pragma once

#include "platform/types.h"

namespace luma::framework {

class StringLoader {
  public:
    explicit StringLoader(HMODULE module);
    ~StringLoader();
    StringLoader(const StringLoader&) = delete;
    StringLoader& operator=(const StringLoader&) = delete;

    // TRUE when the string exists and is not empty.
    BOOL Load(UINT id);
    void Release();

    LPCWSTR Text() const { return text_; }
    int Length() const { return length_; }
    // Characters the buffer holds (for tests of the growth rule).
    int Capacity() const { return capacity_; }

  private:
    HGLOBAL block_ = nullptr;
    LPWSTR text_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
};

}  // namespace luma::framework
