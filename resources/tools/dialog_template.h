// The `dialog` statement of a resource script, compiled to the classic
// DLGTEMPLATE layout (resource type 5).
//
//   dialog ID page|modal CX CY "Caption" font POINTS "Face" [at X Y] [center] {
//     KIND ID "text" X Y CX CY [flag ...]
//     ...
//   }
//
// Sizes and places are dialog units. A control id of -1 is the "no id" value
// 0xFFFF. The dialog's and the controls' ids may be written as the names an
// `ids` statement gave them (control_ids.h). KIND is one of
//   label      static text (flags: center, right, noprefix)
//   icon       static icon; its text is the icon id (a number)
//   picture    static bitmap; its text is the bitmap id (a number)
//   frame      static black frame (the hidden frames that mark drawing places)
//   groupbox   group box
//   button     push button (flag default: the default push button)
//   check      automatic check box
//   radio      automatic radio button
//   edit       edit box with a border (flags: readonly, number)
//   combo      drop-down list
//   updown     "msctls_updown32" with UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT|UDS_ARROWKEYS;
//              it attaches to the control just before it
//   slider     "msctls_trackbar32", horizontal with automatic ticks
// and the flags common to all are group, tabstop, disabled, hidden,
// and `style N` / `exstyle N` for further bits.
#pragma once

#include <cstdint>
#include <vector>

#include "control_ids.h"
#include "lrc_lexer.h"

namespace lumarc {

// Reads the statement after the word "dialog"; returns the id and the template bytes.
std::pair<std::uint32_t, std::vector<std::uint8_t>> CompileDialog(Lexer& lex,
                                                                  const IdTable& ids = IdTable{});

}  // namespace lumarc
