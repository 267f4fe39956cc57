// The state of one open printer property sheet.
#pragma once

#include <memory>

#include "platform/printer_ui.h"
#include "ui/pages/device_page.h"

namespace luma::ui {

struct DeviceSheetContext {
    DEVICEPROPERTYHEADER* header = nullptr;
    std::unique_ptr<DevicePage> page;
};

}  // namespace luma::ui
