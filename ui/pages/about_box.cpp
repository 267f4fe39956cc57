/*
 * Fills the dialog's lines by using each control's own text as a template: the text is read,
 * formatted and written back. OnInitDialog derives the folder from the module's path, then walks
 * the table of libraries and asks VersionText for the version string in each file. VersionText
 * returns a placeholder when a lookup fails, so one unreadable file does not stop the other lines.
 */
#include "ui/pages/about_box.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/module.h"
#include "platform/version.h"
#include "ui/framework/format_text.h"

namespace luma::ui {
namespace {

using namespace ids::about_box;

constexpr int kModulePathLength = 520;
constexpr int kLineTemplateLength = 128;
constexpr int kTitleTemplateLength = 400;
constexpr char16_t kPlatformName[] = u"Windows 2000/XP";
// Stands for a file without a readable version block or translation; kNoFileVersion stands for one
// that has a translation but no FileVersion string under it.
constexpr char16_t kNoVersion[] = u"-.--";
constexpr char16_t kNoFileVersion[] = u"*.*";
// Larger version blocks are not ours: a file that claims one is treated as
// having none.
constexpr DWORD kLargestVersionBlock = 64 * 1024;

struct ModuleLine {
    int control;
    const char16_t* file;
};
constexpr std::array<ModuleLine, 4> kModuleLines{{
    {kLumauiLine, u"lumaui.DLL"},
    {kLumarenderLine, u"lumarender.DLL"},
    {kLumaportLine, u"lumaport.DLL"},
    {kLumalangmonLine, u"lumalangmon.DLL"},
}};

std::u16string VersionText(const std::u16string& path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0 || size > kLargestVersionBlock) return kNoVersion;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return kNoVersion;
    LPVOID value = nullptr;
    UINT length = 0;
    // An empty translation list counts as no version information.
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || !value ||
        length < 4)
        return kNoVersion;
    // Only the first translation is used. Its low word is the language and its high word the code
    // page, so 0x04B00409 gives the query \StringFileInfo\040904B0\FileVersion.
    DWORD translation = 0;
    std::memcpy(&translation, value, sizeof translation);
    std::u16string query =
        framework::FormatText(u"\\StringFileInfo\\%04X%04X\\FileVersion",
                              {long{LOWORD(translation)}, long{HIWORD(translation)}});
    value = nullptr;
    length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return kNoFileVersion;
    // The text is terminated inside the block; length counts its characters.
    const auto* text = static_cast<const WCHAR*>(value);
    // Bytes from the text to the end of the block. The loop reads a character only when both its
    // bytes lie inside: with 6 bytes left, n may be 0, 1 or 2, and 3 stops it.
    std::size_t available =
        block.size() - static_cast<std::size_t>(static_cast<const BYTE*>(value) - block.data());
    std::size_t n = 0;
    while (n * sizeof(WCHAR) + 1 < available && text[n] != u'\0') ++n;
    return std::u16string(text, n);
}

}  // namespace

BOOL AboutBox::OnInitDialog() {
    CentreOnParent();

    // One element longer than the size passed on, and zero-filled.
    std::array<WCHAR, kModulePathLength + 1> path{};
    DWORD count = GetModuleFileNameW(Module(), path.data(), kModulePathLength);
    std::u16string modulePath(path.data(), std::min<DWORD>(count, kModulePathLength));
    std::size_t slash = modulePath.rfind(u'\\');
    if (count == 0 || slash == std::u16string::npos) return TRUE;  // the lines keep their templates
    std::u16string directory = modulePath.substr(0, slash);

    for (const auto& line : kModuleLines) {
        std::u16string file = line.file;
        std::u16string filePath = framework::FormatText(u"%s\\%s", {directory, file});
        // The first argument is the file name, the second its version. Writing the result back
        // replaces the template, so this works once per created dialog.
        std::u16string lineTemplate = ItemText(line.control, kLineTemplateLength);
        SetItemText(line.control,
                    framework::FormatText(lineTemplate, {file, VersionText(filePath)}));
    }
    std::u16string title = ItemText(kTitleLine, kTitleTemplateLength);
    SetItemText(kTitleLine, framework::FormatText(title, {std::u16string(kPlatformName)}));
    return TRUE;
}

BOOL AboutBox::OnCommand(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    EndDialog(Window(), 1);
    return TRUE;
}

}  // namespace luma::ui
