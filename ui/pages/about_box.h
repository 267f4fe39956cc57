// The About box (dialog 100): the driver's title line and the file version
// of each of the four libraries of the driver set, read from the files in
// this library's own folder.
#pragma once

#include "resources/lumaui_ids.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {

class AboutBox : public framework::DialogBase {
  public:
    explicit AboutBox(HMODULE module) : DialogBase(module, ids::about_box::kTemplate) {}

    BOOL OnInitDialog() override;
    // Every command (OK, Escape) closes the box with 1.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

}  // namespace luma::ui
