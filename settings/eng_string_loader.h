// Loads one string of the module's string table into a buffer it owns.
#pragma once

#include "settings/eng_resource_loader.h"

namespace luma::settings {

class EngStringLoader final : public EngResourceLoader {
  public:
    explicit EngStringLoader(HANDLE module);
    ~EngStringLoader() override;

    // TRUE when the string exists (it may be empty); the text then stays
    // until Release or the next Load.
    BOOL Load(int stringId) override;
    void Release() override;

    // Zero-terminated, or null when nothing is loaded.
    LPCWSTR Text() const { return text_; }
    std::size_t Length() const { return length_; }

  private:
    LPWSTR text_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace luma::settings
