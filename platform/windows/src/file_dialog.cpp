// The common file dialogs (Open, Save As) as windows of the model. An answer
// armed beforehand is taken as if typed into the name edit and confirmed;
// otherwise the dialog opens and a person (or a script) works it: the
// folder's entries that pass the chosen filter, a name edit, the filter list,
// Open/Save and Cancel.
//
// Armed answers go through the same checks as typed names (folder and file
// must exist, replace an existing file?); a check that fails shows its
// message box and, since nothing else is armed to try again, cancels.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <thread>

#include "controls_internal.h"
#include "dialog_template.h"
#include "model.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/services/host_path.h"
#include "platform/services/text.h"

namespace luma::windows {
namespace {

constexpr std::size_t kMostEntries = 2000;

struct FilterPair {
    std::u16string name;
    std::vector<std::u16string> patterns;  // "*.lca", "*.*"
};

struct Request {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::filesystem::path folder;
    std::vector<FilterPair> filters;
    int filter = 0;
    std::u16string chosen;
};

std::vector<FilterPair> ParseFilter(LPCWSTR filter) {
    std::vector<FilterPair> pairs;
    if (!filter) return pairs;
    // Pairs of zero-terminated texts, ended by an empty one; bounded, since the
    // caller's buffer has no stated size.
    const WCHAR* p = filter;
    for (int pair = 0; pair < 64 && *p; ++pair) {
        FilterPair f;
        f.name = p;
        p += f.name.size() + 1;
        if (!*p) break;
        std::u16string patterns = p;
        p += patterns.size() + 1;
        std::size_t start = 0;
        while (start <= patterns.size()) {
            std::size_t end = patterns.find(u';', start);
            if (end == std::u16string::npos) end = patterns.size();
            if (end > start) f.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        pairs.push_back(std::move(f));
    }
    return pairs;
}

char16_t Lower(char16_t c) { return c < 0x80 ? static_cast<char16_t>(std::towlower(c)) : c; }

bool EndsWithNoCase(const std::u16string& text, const std::u16string& tail) {
    if (tail.size() > text.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (Lower(text[text.size() - tail.size() + i]) != Lower(tail[i])) return false;
    return true;
}

bool Passes(const std::u16string& name, const FilterPair* filter) {
    if (!filter || filter->patterns.empty()) return true;
    for (const auto& pattern : filter->patterns) {
        if (pattern == u"*.*" || pattern == u"*") return true;
        if (pattern.size() > 1 && pattern[0] == u'*' && EndsWithNoCase(name, pattern.substr(1))) return true;
    }
    return false;
}

// The typed name as a path: relative names lie in the dialog's folder; a name
// without extension gets the default one.
std::filesystem::path Resolve(const Request& r, std::u16string typed) {
    std::replace(typed.begin(), typed.end(), u'\\', u'/');
    std::filesystem::path path = luma::files::HostPath(typed);
    if (path.is_relative()) path = r.folder / path;
    const std::u16string leaf = path.filename().u16string();
    if (r.ofn->lpstrDefExt && *r.ofn->lpstrDefExt && leaf.find(u'.') == std::u16string::npos)
        path += u"." + std::u16string(r.ofn->lpstrDefExt);
    return path;
}

int Box(const Request& r, const std::u16string& text, UINT style) {
    const std::u16string caption =
        r.ofn->lpstrTitle ? std::u16string(r.ofn->lpstrTitle) : std::u16string(r.save ? u"Save As" : u"Open");
    return MessageBoxW(r.ofn->hwndOwner, text.c_str(), caption.c_str(), style);
}

// The dialog's checks of a chosen path; a failed one has shown its box.
bool Acceptable(const Request& r, const std::filesystem::path& path) {
    std::error_code ec;
    const DWORD flags = r.ofn->Flags;
    const std::u16string shown = path.u16string();
    const std::filesystem::path parent = path.parent_path();
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !std::filesystem::is_directory(parent, ec)) {
        Box(r, shown + u"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool exists = std::filesystem::exists(path, ec);
    if (!r.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
        Box(r, shown + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (std::filesystem::is_directory(path, ec)) return false;
    if (r.save && (flags & OFN_OVERWRITEPROMPT) && exists)
        return Box(r, shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) == IDYES;
    return true;
}

BOOL Deliver(Request& r, const std::filesystem::path& path) {
    Model& m = Model::Get();
    const std::u16string full = path.u16string();
    OPENFILENAMEW& ofn = *r.ofn;
    if (full.size() + 1 > ofn.nMaxFile || full.size() > 0xFFFF) {
        // The needed size in characters, in the first unit, as the platform does.
        if (ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(full.size() + 1, 0xFFFF));
        m.lastCommDlgError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(full.begin(), full.end(), ofn.lpstrFile);
    ofn.lpstrFile[full.size()] = u'\0';
    const std::size_t slash = full.rfind(u'/');
    const std::size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = full.rfind(u'.');
    ofn.nFileOffset = static_cast<WORD>(nameAt);
    ofn.nFileExtension = dot != std::u16string::npos && dot > nameAt ? static_cast<WORD>(dot + 1) : 0;
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const std::u16string leaf = full.substr(nameAt);
        const std::size_t n = std::min<std::size_t>(leaf.size(), ofn.nMaxFileTitle - 1);
        std::copy_n(leaf.begin(), n, ofn.lpstrFileTitle);
        ofn.lpstrFileTitle[n] = u'\0';
    }
    ofn.nFilterIndex = static_cast<DWORD>(r.filter + 1);
    m.lastCommDlgError = 0;
    return TRUE;
}

void FillList(HWND dialog, Request& r) {
    SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> folders;
    std::vector<std::u16string> files;
    std::error_code ec;
    const FilterPair* filter =
        r.filter >= 0 && static_cast<std::size_t>(r.filter) < r.filters.size() ? &r.filters[r.filter] : nullptr;
    for (auto it = std::filesystem::directory_iterator(r.folder, ec);
         !ec && it != std::filesystem::directory_iterator() && folders.size() + files.size() < kMostEntries;
         it.increment(ec)) {
        const std::u16string name = it->path().filename().u16string();
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(u"[" + name + u"]");
        else if (Passes(name, filter))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    if (r.folder.has_parent_path() && r.folder != r.folder.root_path()) folders.insert(folders.begin(), u"[..]");
    for (const auto* list : {&folders, &files})
        for (const auto& entry : *list)
            SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    const std::u16string folderText = r.folder.u16string();
    SetDlgItemTextW(dialog, IDC_FILE_FOLDER, folderText.c_str());
    if (Window* w = W(dialog)) w->folder = folderText;
}

std::u16string ListText(HWND dialog, int index) {
    const auto length = SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0 || length > 4096) return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool EnterFolder(HWND dialog, Request& r, const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    r.folder = std::filesystem::weakly_canonical(folder, ec);
    if (ec) r.folder = folder;
    FillList(dialog, r);
    SetDlgItemTextW(dialog, IDC_FILE_NAME, u"");
    return true;
}

Request* RequestOf(HWND dialog) { return reinterpret_cast<Request*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void Confirm(HWND dialog, Request& r) {
    std::u16string typed(1024, u'\0');
    const UINT n = GetDlgItemTextW(dialog, IDC_FILE_NAME, typed.data(), static_cast<int>(typed.size()));
    typed.resize(n);
    if (typed.empty()) {
        const auto selected = SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0);
        const std::u16string entry = selected >= 0 ? ListText(dialog, static_cast<int>(selected)) : std::u16string();
        if (entry.size() > 2 && entry.front() == u'[') {
            const std::u16string name = entry.substr(1, entry.size() - 2);
            EnterFolder(dialog, r, name == u".." ? r.folder.parent_path() : r.folder / name);
        }
        return;
    }
    std::u16string slashed = typed;
    std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
    std::filesystem::path asFolder = luma::files::HostPath(slashed);
    if (asFolder.is_relative()) asFolder = r.folder / asFolder;
    if (EnterFolder(dialog, r, asFolder)) return;
    const std::filesystem::path path = Resolve(r, typed);
    if (!Acceptable(r, path)) return;
    r.chosen = path.u16string();
    EndDialog(dialog, IDOK);
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Request& r = *reinterpret_cast<Request*>(lParam);
        for (const auto& f : r.filters)
            SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
        SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_SETCURSEL, static_cast<WPARAM>(r.filter), 0);
        FillList(dialog, r);
        return TRUE;
    }
    Request* r = RequestOf(dialog);
    if (!r || message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDOK && code == BN_CLICKED) {
        Confirm(dialog, *r);
    } else if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dialog, IDCANCEL);
    } else if (id == IDC_FILE_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        const auto selected = SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0);
        const std::u16string entry = selected >= 0 ? ListText(dialog, static_cast<int>(selected)) : std::u16string();
        const bool folder = entry.size() > 2 && entry.front() == u'[';
        if (!folder) SetDlgItemTextW(dialog, IDC_FILE_NAME, entry.c_str());
        if (code == LBN_DBLCLK) {
            if (folder) SetDlgItemTextW(dialog, IDC_FILE_NAME, u"");
            Confirm(dialog, *r);
        }
    } else if (id == IDC_FILE_TYPES && code == CBN_SELCHANGE) {
        const auto selected = SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0);
        if (selected >= 0) r->filter = static_cast<int>(selected);
        FillList(dialog, *r);
    }
    return TRUE;
}

TemplateItem Item(DWORD style, short x, short y, short cx, short cy, int id, const char16_t* cls,
                  const std::u16string& title = {}) {
    TemplateItem i;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.id = static_cast<WORD>(id);
    i.className = cls;
    i.title = title;
    return i;
}

std::vector<BYTE> FileDialogTemplate(const Request& r) {
    DialogTemplateData t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.title = r.ofn->lpstrTitle ? std::u16string(r.ofn->lpstrTitle) : std::u16string(r.save ? u"Save As" : u"Open");
    t.face = u"MS Shell Dlg";
    t.pointSize = 8;
    t.cx = 280;
    t.cy = 186;
    t.items.push_back(Item(SS_LEFT | SS_NOPREFIX, 7, 7, 266, 8, IDC_FILE_FOLDER, WC_STATICW));
    t.items.push_back(Item(LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 19, 266, 110, IDC_FILE_LIST,
                           WC_LISTBOXW));
    t.items.push_back(Item(SS_LEFT, 7, 136, 60, 8, 0xFFFF, WC_STATICW, u"File &name:"));
    t.items.push_back(Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 134, 146, 12, IDC_FILE_NAME, WC_EDITW));
    t.items.push_back(Item(SS_LEFT, 7, 154, 60, 8, 0xFFFF, WC_STATICW, u"Files of &type:"));
    t.items.push_back(Item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 152, 146, 80, IDC_FILE_TYPES,
                           WC_COMBOBOXW));
    t.items.push_back(Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 223, 133, 50, 14, IDOK, WC_BUTTONW,
                           r.save ? u"&Save" : u"&Open"));
    t.items.push_back(Item(BS_PUSHBUTTON | WS_TABSTOP, 223, 151, 50, 14, IDCANCEL, WC_BUTTONW, u"Cancel"));
    return BuildDialogTemplate(t);
}

BOOL RunFileDialog(OPENFILENAMEW* ofn, bool save) {
    Model& m = Model::Get();
    m.lastCommDlgError = 0;
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        m.lastCommDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        m.lastCommDlgError = CDERR_INITIALIZATION;
        return FALSE;
    }
    Request r;
    r.ofn = ofn;
    r.save = save;
    r.filters = ParseFilter(ofn->lpstrFilter);
    r.filter = ofn->nFilterIndex > 0 && ofn->nFilterIndex <= r.filters.size() ? static_cast<int>(ofn->nFilterIndex - 1) : 0;
    std::error_code ec;
    r.folder = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? luma::files::HostPath(ofn->lpstrInitialDir)
                                                             : std::filesystem::current_path(ec);
    if (!m.armedFileAnswers.empty()) {
        std::optional<std::u16string> armed = m.armedFileAnswers.front();
        m.armedFileAnswers.pop_front();
        if (!armed || armed->empty()) return FALSE;
        const std::filesystem::path path = Resolve(r, *armed);
        if (!Acceptable(r, path)) return FALSE;
        return Deliver(r, path);
    }
    if (m.uiThread != std::this_thread::get_id() || (m.TopLevels().empty() && !m.source)) {
        m.lastCommDlgError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    const auto bytes = FileDialogTemplate(r);
    HWND owner = ofn->hwndOwner && W(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    HWND dialog = CreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), 0, owner, FileDialogProc,
                                           reinterpret_cast<LPARAM>(&r), false);
    Window* w = W(dialog);
    if (!w) {
        m.lastCommDlgError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    w->kind = WindowKind::FileDialog;
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    const bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
    ShowWindow(dialog, SW_SHOW);
    if (HWND name = GetDlgItem(dialog, IDC_FILE_NAME)) {
        SetDlgItemTextW(dialog, IDC_FILE_NAME, ofn->lpstrFile);
        SetFocus(name);
    }
    RunModalLoop(dialog, [dialog] {
        Window* d = W(dialog);
        return !d || d->ending;
    });
    INT_PTR result = IDCANCEL;
    if (Window* d = W(dialog)) result = d->endResult;
    if (ownerWasEnabled) EnableWindow(ownerTop, TRUE);
    DestroyWindow(dialog);
    if (result != IDOK || r.chosen.empty()) return FALSE;
    return Deliver(r, std::filesystem::path(r.chosen));
}

}  // namespace
}  // namespace luma::windows

LUMA_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return luma::windows::RunFileDialog(ofn, false); }
LUMA_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return luma::windows::RunFileDialog(ofn, true); }
LUMA_API DWORD CommDlgExtendedError() { return luma::windows::Model::Get().lastCommDlgError; }
