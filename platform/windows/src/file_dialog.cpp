// The common file dialogs: Open and Save As, answered by an armed answer or
// through a small window (folder, entries, name, types, OK and Cancel).
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "controls_internal.h"
#include "dialog_template.h"
#include "model.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/services/text.h"
#include "system_texts.h"

namespace luma::windows {
namespace {

namespace fs = std::filesystem;
// Runs the Open and Save As dialogs. Run checks the caller's structure, reads filters and start
// folder into a FileDialog, then takes an armed answer or shows a modal window built by Template.
// DialogProc updates that FileDialog as the person browses, Accept checks the name, and Finish
// writes the result into the caller's structure. The FileDialog lives on Run's stack and the
// window holds only a pointer to it, so the modal call must end before Run returns.
constexpr std::size_t kMostEntries = 2000;
// Measured on the typed name alone, before the folder and a default extension are added.
constexpr std::size_t kLongestPath = 32767;

struct FileDialog {
    // Borrowed from the caller, who keeps it and its buffers alive for the whole call.
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::u16string folder;
    std::vector<std::pair<std::u16string, std::u16string>> filters;  // name, patterns
    // Counts from 0 into filters, while the caller's nFilterIndex counts from 1; Run and Finish
    // convert.
    int filter = 0;
    // Kept in the same order as the rows of the list box, so a selected row is an index here.
    std::vector<std::u16string> entries;  // "[name]" for folders
    // Set just before the dialog ends with IDOK, and read by Run after that.
    std::u16string chosen;
};

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// The whole name must match, ignoring ASCII case. A star tries every tail of the name, the empty
// one included: "*.txt" against "a.txt" fails with the tail "a.txt" and succeeds with ".txt".
bool Glob(std::u16string_view pattern, std::u16string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == u'*') {
        for (std::size_t i = 0; i <= name.size(); ++i)
            if (Glob(pattern.substr(1), name.substr(i))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] != u'?' && Fold(pattern[0]) != Fold(name[0])) return false;
    return Glob(pattern.substr(1), name.substr(1));
}

bool Matches(const FileDialog& d, const std::u16string& name) {
    if (d.filters.empty()) return true;
    const std::u16string& patterns = d.filters[static_cast<std::size_t>(d.filter)].second;
    std::size_t start = 0;
    // Splits the patterns at semicolons. "*.bmp;*.png" has 11 characters: the pieces start at 0
    // and 6, then start becomes 12 and the loop ends.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string::npos) end = patterns.size();
        if (Glob(patterns.substr(start, end - start), name)) return true;
        start = end + 1;
    }
    return false;
}

std::u16string Slashes(std::u16string path) {
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

fs::path PathOf(const std::u16string& p) { return fs::path(luma::ToUtf8(p)); }

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
    // A name starting with a slash is a full path and replaces the folder. Otherwise one slash
    // joins them: "/home" and "a" give "/home/a", "/" and "a" give "/a".
    if (!name.empty() && name[0] == u'/') return name;
    if (folder.empty()) return name;
    return folder.back() == u'/' ? folder + name : folder + u"/" + name;
}

void ReadFolder(FileDialog& d) {
    d.entries.clear();
    std::vector<std::u16string> folders, files;
    std::error_code error;
    // The error_code forms keep a folder that can't be read from throwing; the loop just ends, and
    // the way up to the parent is still offered.
    for (fs::directory_iterator it(PathOf(d.folder), error), end; !error && it != end;
         it.increment(error)) {
        // Only entries kept count towards the limit, not files that the filter turned away.
        if (folders.size() + files.size() >= kMostEntries) break;
        std::u16string name = luma::ToUtf16(it->path().filename().string());
        std::error_code kindError;
        // Folders are listed whatever the filter says, or the person could not browse through
        // them.
        if (it->is_directory(kindError))
            folders.push_back(u"[" + name + u"]");
        else if (Matches(d, name))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    if (d.folder != u"/") d.entries.push_back(u"[..]");
    d.entries.insert(d.entries.end(), folders.begin(), folders.end());
    d.entries.insert(d.entries.end(), files.begin(), files.end());
}

const char16_t* Caption(const FileDialog& d) {
    // The title pointer may hold a resource number instead of an address, and such a value must
    // not be read as text.
    if (d.ofn->lpstrTitle && !IS_INTRESOURCE(d.ofn->lpstrTitle)) return d.ofn->lpstrTitle;
    return FileDialogString(d.save ? FileDialogText::SaveAs : FileDialogText::Open);
}

// The checks of the dialog on a typed name; true when it may close with `path`.
bool Accept(FileDialog& d, HWND owner, std::u16string typed, std::u16string* path) {
    typed = Slashes(typed);
    if (typed.empty() || typed.size() > kLongestPath) return false;
    std::u16string full = Join(d.folder, typed);
    std::size_t slash = full.rfind(u'/');
    std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
    // A name ending in a slash, such as "sub/", leaves nothing after it and is refused without a
    // message.
    if (name.empty()) return false;
    // The default extension is added only to a name without a dot: with "txt", "report" becomes
    // "report.txt" and "report.v2" stays. This comes before the existence checks, so they test the
    // final path.
    if (name.find(u'.') == std::u16string::npos && d.ofn->lpstrDefExt && *d.ofn->lpstrDefExt)
        full += u"." + std::u16string(d.ofn->lpstrDefExt);
    std::error_code error;
    fs::path p = PathOf(full);
    DWORD flags = d.ofn->Flags;
    bool exists = fs::exists(p, error);
    fs::path parent = p.parent_path();
    // Asking for an existing file also asks for an existing folder, and the missing folder is
    // reported first. A bare name with no parent skips this test.
    if (((flags & OFN_PATHMUSTEXIST) || (flags & OFN_FILEMUSTEXIST)) && !parent.empty() &&
        !fs::is_directory(parent, error)) {
        std::u16string text = full + FileDialogString(FileDialogText::NoPath);
        MessageBoxW(owner, text.c_str(), Caption(d), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!d.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
        std::u16string text = name + FileDialogString(FileDialogText::NoFile);
        MessageBoxW(owner, text.c_str(), Caption(d), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Any answer but Yes refuses the name, so the dialog stays open.
    if (d.save && (flags & OFN_OVERWRITEPROMPT) && exists) {
        std::u16string text = name + FileDialogString(FileDialogText::ReplaceAsked);
        if (MessageBoxW(owner, text.c_str(), Caption(d), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    *path = full;
    return true;
}

void Refresh(HWND dialog, FileDialog& d) {
    // The entries are read before the list box is filled from them, which keeps rows and entries
    // in step.
    ReadFolder(d);
    if (Window* w = W(dialog)) w->folder = d.folder;
    SetDlgItemTextW(dialog, IDC_FILE_FOLDER, d.folder.c_str());
    SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_RESETCONTENT, 0, 0);
    for (const auto& e : d.entries)
        SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(e.c_str()));
}

void Enter(HWND dialog, FileDialog& d, const std::u16string& entry) {
    // Drops the brackets, so "[docs]" gives "docs"; the entry must have at least two characters.
    // The name is copied because the entry may live in d.entries, which Refresh clears.
    std::u16string name = entry.substr(1, entry.size() - 2);
    if (name == u"..") {
        std::size_t slash = d.folder.rfind(u'/');
        // Cuts the last part off: "/home/me" becomes "/home", and "/home" becomes "/" because its
        // only slash is at 0.
        d.folder = slash == 0 || slash == std::u16string::npos ? u"/" : d.folder.substr(0, slash);
    } else {
        d.folder = Join(d.folder, name);
    }
    Refresh(dialog, d);
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<FileDialog*>(lParam);
        // Later messages find the FileDialog through this slot. Until it is set the pointer is
        // null, and the test before the commands turns those messages away.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (Window* w = W(dialog)) w->kind = WindowKind::FileDialog;
        for (const auto& f : d->filters)
            SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(f.first.c_str()));
        SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_SETCURSEL, static_cast<WPARAM>(d->filter),
                            0);
        if (d->ofn->lpstrFile && d->ofn->lpstrFile[0])
            SetDlgItemTextW(dialog, IDC_FILE_NAME, d->ofn->lpstrFile);
        Refresh(dialog, *d);
        // The name is where a person starts typing.
        TabFocus(GetDlgItem(dialog, IDC_FILE_NAME));
        // FALSE tells the dialog manager that the focus has already been placed.
        return FALSE;
    }
    if (!d || message != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    if (id == IDC_FILE_TYPES && code == CBN_SELCHANGE) {
        // With nothing selected the combo box answers -1, which becomes the first filter.
        d->filter = std::max(
            0, static_cast<int>(SendDlgItemMessageW(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0)));
        Refresh(dialog, *d);
        return TRUE;
    }
    if (id == IDC_FILE_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0));
        if (at < 0 || at >= static_cast<int>(d->entries.size())) return TRUE;
        const auto& entry = d->entries[static_cast<std::size_t>(at)];
        bool folder = entry.size() >= 2 && entry.front() == u'[' && entry.back() == u']';
        // Entering a folder rebuilds the entries, so the reference is stale afterwards; the next
        // line reads it only for files, where Enter did not run.
        if (folder && code == LBN_DBLCLK) Enter(dialog, *d, entry);
        if (!folder) SetDlgItemTextW(dialog, IDC_FILE_NAME, entry.c_str());
        return TRUE;
    }
    if (id == IDOK) {
        WCHAR buffer[1024] = {};
        GetDlgItemTextW(dialog, IDC_FILE_NAME, buffer, 1024);
        std::u16string typed = buffer;
        std::error_code error;
        // A typed folder is opened, not returned as the answer. The test for an empty name matters
        // because joining it gives the current folder itself, which would pass as a directory.
        if (!typed.empty() && fs::is_directory(PathOf(Join(d->folder, Slashes(typed))), error)) {
            d->folder = Join(d->folder, Slashes(typed));
            SetDlgItemTextW(dialog, IDC_FILE_NAME, u"");
            Refresh(dialog, *d);
            return TRUE;
        }
        std::u16string path;
        if (Accept(*d, dialog, typed, &path)) {
            d->chosen = path;
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

std::vector<BYTE> Template(const FileDialog& d) {
    DialogTemplateData t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.title = Caption(d);
    t.face = SystemDialogFace();
    t.pointSize = SystemDialogPoints();
    t.cx = 260;
    t.cy = 170;
    // Tab order follows the order of the calls to add, and each label comes right before its
    // field, so the label's mnemonic leads to that field.
    auto add = [&t](const char16_t* cls, WORD id, const char16_t* text, DWORD style, short x,
                    short y, short cx, short cy) {
        TemplateItem i;
        i.className = cls;
        i.id = id;
        i.title = text;
        i.style = WS_CHILD | WS_VISIBLE | style;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        t.items.push_back(i);
    };
    // SS_NOPREFIX keeps an ampersand in a folder name visible.
    add(WC_STATICW, IDC_FILE_FOLDER, u"", SS_LEFT | SS_NOPREFIX, 7, 7, 246, 10);
    add(WC_LISTBOXW, IDC_FILE_LIST, u"", WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 7, 20, 246, 96);
    // The labels are wide enough for the Japanese texts.
    add(WC_STATICW, 0xFFFF, FileDialogString(FileDialogText::FileName), SS_LEFT, 7, 122, 64, 10);
    add(WC_EDITW, IDC_FILE_NAME, u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 72, 120, 124, 14);
    add(WC_STATICW, 0xFFFF,
        FileDialogString(d.save ? FileDialogText::SaveTypes : FileDialogText::OpenTypes), SS_LEFT,
        7, 140, 64, 10);
    // The height of 60 takes in the dropped-down list, not just the closed box.
    add(WC_COMBOBOXW, IDC_FILE_TYPES, u"", WS_TABSTOP | CBS_DROPDOWNLIST, 72, 138, 124, 60);
    add(WC_BUTTONW, IDOK,
        FileDialogString(d.save ? FileDialogText::SaveButton : FileDialogText::OpenButton),
        WS_TABSTOP | BS_DEFPUSHBUTTON, 203, 120, 50, 14);
    add(WC_BUTTONW, IDCANCEL, SystemButtonText(IDCANCEL), WS_TABSTOP | BS_PUSHBUTTON, 203, 138, 50,
        14);
    return BuildDialogTemplate(t);
}

BOOL Finish(FileDialog& d, const std::u16string& path) {
    OPENFILENAMEW* ofn = d.ofn;
    // The path needs room for its closing zero. If it does not fit, the first character carries
    // the size needed: a path of 300 characters stores 301, capped at 65535.
    if (path.size() + 1 > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1)
            ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
        Model::Get().lastCommDlgError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = 0;
    std::size_t slash = path.rfind(u'/');
    std::size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind(u'.');
    ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameAt, 0xFFFF));
    // Only a dot in the name counts. "/home/a.txt" gives file offset 6 and extension offset 8;
    // "/a.b/c" has its dot before the name at 5, so the extension offset is 0.
    ofn->nFileExtension = dot != std::u16string::npos && dot >= nameAt
                              ? static_cast<WORD>(std::min<std::size_t>(dot + 1, 0xFFFF))
                              : 0;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::u16string name = path.substr(nameAt);
        std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::copy_n(name.begin(), n, ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    ofn->nFilterIndex = static_cast<DWORD>(d.filter + 1);
    std::u16string ext = ofn->nFileExtension ? path.substr(ofn->nFileExtension) : std::u16string();
    bool different = ofn->lpstrDefExt && !EqualsIgnoreCase(ext, ofn->lpstrDefExt);
    // The flag is set or cleared each time, so a value left by an earlier call does not survive.
    if (different)
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
        ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    return TRUE;
}

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    Model& m = Model::Get();
    // Cleared first, so a cancelled dialog can be told from a failed one: both return FALSE, but
    // cancelling leaves 0 here.
    m.lastCommDlgError = 0;
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) &&
                 ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        m.lastCommDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        m.lastCommDlgError = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    if (const WCHAR* f = ofn->lpstrFilter) {
        // The filter text is pairs of zero-ended strings, closed by an empty one. In
        // "Text\0*.txt\0\0" the pointer moves 5 past the name, then 6 past the patterns, and meets
        // the end. At most 64 pairs are read.
        for (std::size_t pairs = 0; *f && pairs < 64; ++pairs) {
            std::u16string name = f;
            f += name.size() + 1;
            std::u16string patterns = f;
            f += patterns.size() + 1;
            d.filters.emplace_back(name, patterns);
            if (!*f) break;
        }
    }
    if (!d.filters.empty())
        d.filter = std::clamp(static_cast<int>(ofn->nFilterIndex) - 1, 0,
                              static_cast<int>(d.filters.size()) - 1);
    std::error_code error;
    d.folder = ofn->lpstrInitialDir && *ofn->lpstrInitialDir
                   ? Slashes(ofn->lpstrInitialDir)
                   : luma::ToUtf16(fs::current_path(error).string());
    if (!m.armedFileAnswers.empty()) {
        auto armed = m.armedFileAnswers.front();
        m.armedFileAnswers.pop_front();
        // An armed answer without a value stands for Cancel.
        if (!armed) return FALSE;
        std::u16string path;
        if (Accept(d, ofn->hwndOwner, *armed, &path)) return Finish(d, path);
        // Refused: the dialog stays open for the person, with the name typed.
        std::u16string name = Slashes(*armed);
        // The buffer was checked to hold at least one character, so the subtraction can't wrap.
        // WM_INITDIALOG then puts this text in the name field.
        std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFile - 1);
        std::copy_n(name.begin(), n, ofn->lpstrFile);
        ofn->lpstrFile[n] = 0;
    }
    auto bytes = Template(d);
    INT_PTR result =
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                ofn->hwndOwner, DialogProc, reinterpret_cast<LPARAM>(&d));
    if (result == -1) {
        m.lastCommDlgError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (result != IDOK) return FALSE;
    return Finish(d, d.chosen);
}

}  // namespace
}  // namespace luma::windows

LUMA_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return luma::windows::Run(ofn, false); }
LUMA_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return luma::windows::Run(ofn, true); }
LUMA_API DWORD CommDlgExtendedError() { return luma::windows::Model::Get().lastCommDlgError; }
