// Load and Save of the Colour Adjust page: the whole colour setting as a
// colour-adjust file (.lca), chosen with the common file dialogs.
//
// Save writes a complete image beside the chosen file, under a name no other
// file has, and renames it over the file only once every byte is written and
// the file closed, so a failed write never leaves a damaged file in place of
// a good one, and no file of anyone else's is touched.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "platform/common_dialogs.h"
#include "platform/create_file.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "ui/color_adjust_file.h"
#include "ui/framework/format_text.h"
#include "ui/pages/color_adjust_page.h"
#include "ui/pages/page_tables.h"

namespace luma::ui {
namespace {

constexpr UINT kLoadTitle = 147;
constexpr UINT kSaveTitle = 148;
constexpr UINT kFilter = 149;
constexpr UINT kLoadErrorCaption = 150;
constexpr UINT kLoadErrorText = 151;
constexpr UINT kSaveErrorCaption = 152;
constexpr UINT kSaveErrorText = 153;
constexpr std::size_t kTextBuffer = 256;
constexpr std::size_t kPathBuffer = 260;

// A loaded text in a zero-filled buffer of `size` characters, cut to fit.
std::vector<WCHAR> TextBuffer(UINT id, std::size_t size) {
    std::vector<WCHAR> buffer(size, u'\0');
    const std::u16string text = LoadText(id);
    std::copy_n(text.begin(), std::min(text.size(), size - 2), buffer.begin());
    return buffer;
}

// Reads at most buffer.size() bytes; the count read, or nothing on a failed read.
std::optional<std::size_t> ReadWhole(HANDLE file, std::span<BYTE> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data() + total, static_cast<DWORD>(buffer.size() - total), &read,
                      nullptr))
            return std::nullopt;
        if (read == 0) break;
        total += read;
    }
    return total;
}

constexpr int kBesideAttempts = 64;

// A new file beside `path` that nobody else has: "NAME.XXXXXXXX.part~", made
// with CREATE_NEW so that an existing file of that name is never taken over.
HANDLE CreateBeside(const std::u16string& path, std::u16string* beside) {
    static std::uint32_t made = 0;
    for (int attempt = 0; attempt < kBesideAttempts; ++attempt) {
        const auto mark = static_cast<std::uint32_t>(GetTickCount64() * 64 + ++made);
        *beside =
            path + u"." + framework::FormatText(u"%08X", {static_cast<long>(mark)}) + u".part~";
        HANDLE file = CreateFileW(beside->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// The image in a new file beside `path`; its name in `beside`, or empty when
// none was made.
bool WriteImage(const std::u16string& path, const ColorAdjustFileImage& image,
                std::u16string* beside) {
    HANDLE file = CreateBeside(path, beside);
    if (file == INVALID_HANDLE_VALUE) {
        beside->clear();
        return false;
    }
    // The whole size is claimed before anything is written.
    bool written = SetFilePointer(file, static_cast<LONG>(image.size()), nullptr, FILE_BEGIN) !=
                       INVALID_SET_FILE_POINTER &&
                   SetEndOfFile(file) &&
                   SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    DWORD count = 0;
    written = written &&
              WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &count, nullptr) &&
              count == image.size();
    // Closing reports whether the bytes reached the file.
    return CloseHandle(file) && written;
}

}  // namespace

std::u16string ColorAdjustPage::AskFileName(bool save) const {
    std::vector<WCHAR> title = TextBuffer(save ? kSaveTitle : kLoadTitle, kTextBuffer);
    std::vector<WCHAR> filter = TextBuffer(kFilter, kTextBuffer);
    for (auto& c : filter)
        if (c == u'|') c = u'\0';
    std::array<WCHAR, kPathBuffer> name{};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Window();
    dialog.lpstrFilter = filter.data();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.data();
    dialog.lpstrDefExt = u"LCA";
    dialog.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                        : OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return {};
    name.back() = u'\0';
    return std::u16string(name.data());
}

void ColorAdjustPage::ShowFileError(UINT textId, UINT captionId) const {
    const std::u16string text = LoadText(textId);
    const std::u16string caption = LoadText(captionId);
    MessageBoxW(Window(), text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONWARNING);
}

int ColorAdjustPage::Load() {
    const std::u16string path = AskFileName(false);
    if (path.empty()) return 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened (open elsewhere without sharing) is passed over silently.
    if (file == INVALID_HANDLE_VALUE) return 0;
    ColorAdjustFileImage buffer{};
    const auto read = ReadWhole(file, buffer);
    CloseHandle(file);
    color::ColorAdjust values{};
    color::ToneCurveSet curves{};
    if (!read ||
        !DecodeColorAdjustFile(std::span<const BYTE>(buffer.data(), *read), values, curves)) {
        ShowFileError(kLoadErrorText, kLoadErrorCaption);
        return 0;
    }
    values_ = values;
    curves_ = curves;
    if (engine_) engine_->SetColorAdjust(values_, color::GammaTableSource::UserInterface(Module()));
    ExchangeData(FALSE);
    InvalidatePreview();
    return 1;
}

void ColorAdjustPage::Save() {
    const std::u16string path = AskFileName(true);
    if (path.empty()) return;
    ExchangeData(TRUE);
    const ColorAdjustFileImage image = EncodeColorAdjustFile(values_, curves_);
    std::u16string beside;
    if (!WriteImage(path, image, &beside) ||
        !MoveFileExW(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        if (!beside.empty()) DeleteFileW(beside.c_str());
        ShowFileError(kSaveErrorText, kSaveErrorCaption);
    }
}

}  // namespace luma::ui
