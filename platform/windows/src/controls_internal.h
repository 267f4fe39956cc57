// What the control classes tell the rest of the model (the dialog manager,
// the mouse and automation) about themselves.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace luma::windows {

// "push", "defpush", "check", "radio", "group", "static", "icon", "frame",
// "edit", "combo", "list", "updown", "trackbar", "tabs", "dialog", "custom".
std::string RoleOf(const Window& w);
bool IsRole(const Window& w, const char* role);
// Takes the keyboard focus when tabbed to or clicked.
bool TakesFocus(const Window& w);
// Wants the arrow keys (edits, combos, track bars, tab strips) rather than the dialog's group walk.
bool WantsArrows(const Window& w);
// Wants typed characters (edits, combos, lists) rather than mnemonics.
bool WantsChars(const Window& w);
// Mouse goes through it to the parent (statics without SS_NOTIFY, group boxes).
bool MouseTransparent(const Window& w);

int ButtonCheckState(const Window& w);
// What a completed click (mouse, Space, mnemonic, BM_CLICK) does.
void ButtonClicked(Window& w);
bool IsAutoRadio(const Window& w);

std::vector<std::u16string> ListItems(const Window& w, int* selection);
void ComboUserSelect(Window& w, int index);
void ListUserSelect(Window& w, int index);

void UpDownStep(Window& w, bool up);
void UpDownRangePos(const Window& w, int* min, int* max, int* pos);
HWND UpDownBuddy(const Window& w);
// The up-down that an edit is the buddy of (arrow keys), or null.
HWND EditUpDown(const Window& w);
void SetEditUpDown(Window& edit, HWND upDown);

void TrackBarRangePos(const Window& w, int* min, int* max, int* pos);
void TrackBarSlide(Window& w, int pos);

int StaticIconId(const Window& w);
void SetStaticIcon(Window& w, int iconId);

// Edits: select the whole text (Tab into it); the selection, start before end.
void EditSelectAll(Window& w);
void EditSelection(const Window& w, int* start, int* end);

}  // namespace luma::windows
