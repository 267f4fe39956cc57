// The printer property page (dialog 101): the printer has no settings of its
// own here, so the page only says so; it handles no control and writes nothing.
#pragma once

#include "resources/lumaui_ids.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {

class DevicePage : public framework::PropertyPageBase {
  public:
    explicit DevicePage(HMODULE module) : PropertyPageBase(module, ids::device_page::kTemplate) {}
};

}  // namespace luma::ui
