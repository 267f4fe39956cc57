// The window system's own button texts, in the user-interface language.
#pragma once

#include "platform/language.h"
#include "platform/msgbox.h"
#include "platform/property_sheet.h"

namespace luma::windows {

// The low ten bits of a language id hold the primary language, so the region does not matter:
// 0x0411 & 0x3FF gives 0x011, Japanese.
inline bool JapaneseUi() { return (GetUserDefaultUILanguage() & 0x3FF) == 0x11; }

// Returns a string literal, so the caller never frees it. An id without a text here gives an empty
// string rather than null. The & marks the mnemonic letter; OK and Cancel have none in either
// language.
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
            return u"";
    }
}

}  // namespace luma::windows
