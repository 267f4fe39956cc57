// The common file dialogs: Open and Save As.
//
// In the model the dialog is a window of its own (kind FileDialog in
// platform/ui_automation.h): a folder, the list of its entries that pass the
// current filter, a name edit, a filter list and Open/Save and Cancel. It is
// answered by an answer armed beforehand (luma::windows::ArmFileAnswer) or
// interactively. Paths are the host's file names in UTF-16 ('/' separates
// folders; a '\\' typed into the name is taken as '/').
#pragma once

#include "platform/types.h"
#include "platform/window.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Laid out naturally for this build: 152 bytes here, 88 on the 32-bit
// platform (76 there without the last three fields, which is also accepted
// as lStructSize here: 136).
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of zero-terminated texts "Name\0*.lca;*.LCA\0", ending with an
                          // empty one
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;     // 1-based pair chosen (0: the first); set on return
    LPWSTR lpstrFile;       // in: the initial name (may be empty); out: the full path
    DWORD nMaxFile;         // characters of lpstrFile, terminator included
    LPWSTR lpstrFileTitle;  // out (optional): the name without the folder
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;  // caption; null: "Open" / "Save As"
    DWORD Flags;
    WORD nFileOffset;     // out: where the name starts in lpstrFile
    WORD nFileExtension;  // out: where the extension starts (after the '.'), 0 when none
    LPCWSTR lpstrDefExt;  // appended (with a '.') to a name typed without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;  // not called
    LPCWSTR lpTemplateName;  // not used
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
using LPOPENFILENAMEW = OPENFILENAMEW*;
inline constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = 136;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT =
    0x00000002;  // Save: an existing file asks "... already exists. Do you want to replace it?"
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;  // the folder must exist
inline constexpr DWORD OFN_FILEMUSTEXIST =
    0x00001000;  // Open: the file must exist (implies OFN_PATHMUSTEXIST)
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_SHAREAWARE = 0x00004000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
inline constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

// TRUE when a file was chosen; FALSE when cancelled (CommDlgExtendedError 0)
// or on an error (CommDlgExtendedError tells which).
LUMA_API BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
LUMA_API BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
LUMA_API DWORD CommDlgExtendedError();

inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the model's file dialog (as the platform's dialog has them).
inline constexpr int IDC_FILE_NAME = 0x047C;  // edit: the name
inline constexpr int IDC_FILE_LIST = 0x0460;  // list: entries of the folder ("[name]" for folders)
inline constexpr int IDC_FILE_FOLDER = 0x0440;  // static: the folder
inline constexpr int IDC_FILE_TYPES = 0x0470;   // combo: the filter's names
