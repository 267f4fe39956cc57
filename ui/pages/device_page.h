// The printer property page (dialog 101): the printer has no settings of its
// own here, so the page only says so; it handles no control and writes nothing.
#pragma once

#include "ui/framework/dialog_base.h"

namespace luma::ui {

inline constexpr WORD kDevicePageTemplate = 101;

class DevicePage : public framework::PropertyPageBase {
  public:
    explicit DevicePage(HMODULE module) : PropertyPageBase(module, kDevicePageTemplate) {}
};

}  // namespace luma::ui
