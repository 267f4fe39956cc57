// The About box (dialog 100): the driver's title line and the file version
// of each of the four libraries of the driver set, read from the files in
// this library's own folder.
#pragma once

#include "ui/framework/dialog_base.h"

namespace luma::ui {

inline constexpr WORD kAboutBoxTemplate = 100;

class AboutBox : public framework::DialogBase {
  public:
    explicit AboutBox(HMODULE module) : DialogBase(module, kAboutBoxTemplate) {}

    BOOL OnInitDialog() override;
    // Every command (OK, Escape) closes the box with 1.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

}  // namespace luma::ui
