// The window system's own button texts, in the user-interface language.
#pragma once

#include "platform/language.h"
#include "platform/msgbox.h"
#include "platform/property_sheet.h"

namespace luma::windows {

// Serves the fixed texts and the dialog font for the system's buttons and file dialogs, in
// Japanese or English. Each lookup asks for the user's UI language afresh, so nothing is cached
// and the calls need no order. What comes back is a string literal, which callers must not free.
// The low ten bits of a language id are its primary language: 0x0411 & 0x3FF gives 0x11, Japanese,
// and other languages get the English texts.
inline bool JapaneseUi() { return (GetUserDefaultUILanguage() & 0x3FF) == 0x11; }

// The ampersand marks the mnemonic; the Japanese texts add a Latin letter in brackets for it. OK
// and Cancel have none.
inline const char16_t* SystemButtonText(int id) {
    bool ja = JapaneseUi();
    switch (id) {
        case IDOK:
            return u"OK";
        case IDCANCEL:
            return ja ? u"キャンセル" : u"Cancel";
        case IDABORT:
            return ja ? u"中止(&A)" : u"&Abort";
        case IDRETRY:
            return ja ? u"再試行(&R)" : u"&Retry";
        case IDIGNORE:
            return ja ? u"無視(&I)" : u"&Ignore";
        case IDYES:
            return ja ? u"はい(&Y)" : u"&Yes";
        case IDNO:
            return ja ? u"いいえ(&N)" : u"&No";
        case IDTRYAGAIN:
            return ja ? u"再実行(&T)" : u"&Try Again";
        case IDCONTINUE:
            return ja ? u"続行(&C)" : u"&Continue";
        case ID_APPLY_NOW:
            return ja ? u"適用(&A)" : u"&Apply";
        default:
            // An unknown id gives an empty string, not null, so the result can be used as text
            // unchecked.
            return u"";
    }
}

// The file dialogs' own texts.
enum class FileDialogText {
    Open,
    SaveAs,
    FileName,
    OpenTypes,
    SaveTypes,
    OpenButton,
    SaveButton,
    NoPath,        // after the path: it does not exist
    NoFile,        // after the name: it does not exist
    ReplaceAsked,  // after the name: it exists, replace it?
};

inline const char16_t* FileDialogString(FileDialogText which) {
    const bool ja = JapaneseUi();
    switch (which) {
        case FileDialogText::Open:
            return ja ? u"開く" : u"Open";
        case FileDialogText::SaveAs:
            return ja ? u"名前を付けて保存" : u"Save As";
        case FileDialogText::FileName:
            return ja ? u"ファイル名(&N):" : u"File &name:";
        case FileDialogText::OpenTypes:
            return ja ? u"ファイルの種類(&T):" : u"Files of &type:";
        case FileDialogText::SaveTypes:
            return ja ? u"ファイルの種類(&T):" : u"Save as &type:";
        case FileDialogText::OpenButton:
            return ja ? u"開く(&O)" : u"&Open";
        case FileDialogText::SaveButton:
            return ja ? u"保存(&S)" : u"&Save";
        // The caller puts the path or name in front, hence the leading line break here and the
        // leading space in ReplaceAsked.
        case FileDialogText::NoPath:
            return ja ? u"\nパスが存在しません。\nパスを確認してから、やり直してください。"
                      : u"\nPath does not exist.\nCheck the path and try again.";
        case FileDialogText::NoFile:
            return ja ? u"\nファイルが見つかりません。\nファイル名を確認してから、やり直してくださ"
                        u"い。"
                      : u"\nFile not found.\nCheck the file name and try again.";
        case FileDialogText::ReplaceAsked:
            return ja ? u" は既に存在します。\n上書きしますか?"
                      : u" already exists.\nDo you want to replace it?";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return u"";
}

// The dialog font the window system's own dialogs use in the UI language.
inline const char16_t* SystemDialogFace() {
    return JapaneseUi() ? u"MS UI Gothic" : u"MS Shell Dlg";
}
// Belongs with SystemDialogFace: 9 points go with the Japanese face, 8 with the other, so use both
// together.
inline WORD SystemDialogPoints() { return JapaneseUi() ? 9 : 8; }

}  // namespace luma::windows
