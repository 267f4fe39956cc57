// One entry call's settings holder: opened for the caller's printer handle or
// by printer name, released when the session ends.
#pragma once

#include <memory>

#include "platform/devmode.h"
#include "platform/types.h"

namespace luma::ui {

class SettingsSession {
  public:
    static SettingsSession ForHandle(HANDLE printer);
    static SettingsSession ForName(LPCWSTR printerName);
    SettingsSession(SettingsSession&&) noexcept;
    SettingsSession& operator=(SettingsSession&&) = delete;
    ~SettingsSession();  // releases the holder

    // The printer's default settings; false when they could not be formed
    // (printer unreadable, a driver name that names no model).
    bool LoadDefaults();
    // Takes the valid parts of `in` into the working record.
    void Merge(const DEVMODEW* in);
    // `out` receives the validated defaults merged with its own content and
    // becomes the working record.
    void AdoptOutput(DEVMODEW* out);

    const DEVMODEW& Public() const;
    SHORT ModelNumber() const;

    struct Holder;

  private:
    explicit SettingsSession(std::unique_ptr<Holder> holder);
    std::unique_ptr<Holder> holder_;
};

}  // namespace luma::ui
