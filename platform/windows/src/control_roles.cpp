// What kind of thing each control is to the keyboard, the mouse and automation.
#include <cstring>

#include "controls_internal.h"
#include "paint_support.h"
#include "platform/control_look.h"
#include "platform/controls.h"

namespace luma::windows {

// Sorts each window into a named role by its class and style, and answers the questions of focus,
// arrow keys, characters and mouse from that name. RoleOf is the single place where classes and
// styles are read for this, so a new kind of control needs a role there and then a look at each
// predicate. OnControlCreated is separate: it finishes up-downs and combo boxes once their window
// exists.
void UpDownCreated(Window& w);

std::string RoleOf(const Window& w) {
    if (w.isDialog) return "dialog";
    if (w.className == WC_BUTTONW) {
        switch (w.style & BS_TYPEMASK) {
            case BS_DEFPUSHBUTTON:
                return "defpush";
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                return "check";
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return "radio";
            case BS_GROUPBOX:
                return "group";
            // Any button type not listed above counts as a plain push button.
            default:
                return "push";
        }
    }
    if (w.className == WC_STATICW) {
        DWORD type = w.style & SS_TYPEMASK;
        if (type == SS_ICON) return "icon";
        if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) return "frame";
        if (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME) return "frame";
        // Text and the remaining static types, SS_BITMAP among them, end up here.
        return "static";
    }
    if (w.className == WC_EDITW) return "edit";
    if (w.className == WC_COMBOBOXW) return "combo";
    if (w.className == WC_LISTBOXW) return "list";
    if (w.className == UPDOWN_CLASSW) return "updown";
    if (w.className == TRACKBAR_CLASSW) return "trackbar";
    if (w.className == WC_TABCONTROLW) return "tabs";
    return "custom";
}

bool IsRole(const Window& w, const char* role) { return RoleOf(w) == role; }

// This lists the roles that refuse focus, so a new role takes it by default. WantsArrows and
// WantsChars work the other way and must name a role to include it.
bool TakesFocus(const Window& w) {
    std::string role = RoleOf(w);
    return role != "group" && role != "static" && role != "icon" && role != "frame" &&
           role != "updown" && role != "dialog";
}

bool WantsArrows(const Window& w) {
    std::string role = RoleOf(w);
    return role == "edit" || role == "combo" || role == "list" || role == "trackbar" ||
           role == "tabs" || role == "custom";
}

bool WantsChars(const Window& w) {
    std::string role = RoleOf(w);
    return role == "edit" || role == "combo" || role == "list" || role == "custom";
}

bool MouseTransparent(const Window& w) {
    std::string role = RoleOf(w);
    if (role == "group") return true;
    // SS_NOTIFY makes a static receive clicks itself, which StaticProc needs to report
    // STN_CLICKED.
    if (role == "static" || role == "icon" || role == "frame") return !(w.style & SS_NOTIFY);
    return false;
}

void OnControlCreated(Window& w) {
    if (w.className == UPDOWN_CLASSW) UpDownCreated(w);
    // The low two bits hold the combo type. A simple combo shows its list permanently and so keeps
    // its full height.
    if (w.className == WC_COMBOBOXW && (w.style & 3) != CBS_SIMPLE) {
        // The height given is that of the dropped list; the window is the field.
        int points = 8;
        std::u16string face = DialogFontFace(w, &points);
        // With top 20 and a field height of 21 the bottom becomes 41, whatever height was asked
        // for.
        w.rect.bottom = w.rect.top + gdi::ComboFieldHeight(face, points);
    }
}

}  // namespace luma::windows
