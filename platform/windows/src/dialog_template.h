// The classic dialog template, read with every length checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::windows {

struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string className;  // atoms mapped to their names
    std::u16string title;
    int titleOrdinal = -1;  // 0xFFFF + ordinal (an icon id), else −1
};

struct DialogTemplateData {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string className;  // empty: the dialog class
    std::u16string title;
    WORD pointSize = 8;
    std::u16string face;  // empty without DS_SETFONT
    std::vector<TemplateItem> items;
};

// Null when the bytes are not a whole classic template (the EX form included).
std::optional<DialogTemplateData> ParseDialogTemplate(const BYTE* data, std::size_t size);

// Writes a template (the model's own message boxes and file dialogs use it).
std::vector<BYTE> BuildDialogTemplate(const DialogTemplateData& dialog);

}  // namespace luma::windows
