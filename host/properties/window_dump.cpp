/*
 * Describes a window of the model as JSON. DumpTopmostLine takes the topmost window and the beep
 * count, and DumpWindow builds the object, with DumpControl adding one entry for each control.
 * Some keys are written only for the roles or window kinds they belong to, so a reader must expect
 * them to be missing. Captions, texts and items pass through ToUtf8 because the library's dump()
 * throws on strings that are not valid UTF-8.
 */
#include "host/properties/window_dump.h"

#include "platform/services/text.h"

namespace luma::host {
namespace {

bool IsButtonWithState(const std::string& role) { return role == "check" || role == "radio"; }
bool IsList(const std::string& role) { return role == "combo" || role == "list" || role == "tabs"; }
bool IsRanged(const std::string& role) { return role == "updown" || role == "trackbar"; }

nlohmann::json DumpControl(const luma::windows::ControlState& control) {
    nlohmann::json out;
    out["id"] = control.id;
    out["class"] = control.className;
    out["text"] = ToUtf8(control.text);
    out["enabled"] = control.enabled;
    out["visible"] = control.visible;
    if (IsButtonWithState(control.role)) out["checked"] = control.checked;
    out["focused"] = control.focused;
    if (IsList(control.role)) {
        // Made as an array from the start, so a list without items is written as [] and not null.
        auto items = nlohmann::json::array();
        for (const auto& item : control.items) items.push_back(ToUtf8(item));
        out["items"] = std::move(items);
        out["selection"] = control.selection;
    }
    // Two numbers in braces become a JSON array, here [start, end].
    if (control.role == "edit") out["selected"] = {control.selStart, control.selEnd};
    if (IsRanged(control.role)) {
        out["pos"] = control.pos;
        out["range"] = {control.rangeMin, control.rangeMax};
    }
    out["rect"] = {control.rect.left, control.rect.top, control.rect.right, control.rect.bottom};
    return out;
}

}  // namespace

nlohmann::json DumpWindow(const luma::windows::WindowState& window, int beeps) {
    nlohmann::json out;
    out["kind"] = luma::windows::WindowKindName(window.kind);
    out["template"] = window.templateId;
    out["caption"] = ToUtf8(window.caption);
    out["text"] = ToUtf8(window.text);
    auto controls = nlohmann::json::array();
    for (const auto& control : window.controls) controls.push_back(DumpControl(control));
    out["controls"] = std::move(controls);
    // Other kinds of window get neither "tabs" nor "tab".
    if (window.kind == luma::windows::WindowKind::PropertySheet) {
        auto tabs = nlohmann::json::array();
        for (const auto& tab : window.tabs) tabs.push_back(ToUtf8(tab));
        out["tabs"] = std::move(tabs);
        out["tab"] = window.currentTab;
    }
    out["beeps"] = beeps;
    out["changed"] = window.changed;
    out["foreground"] = window.foreground;
    return out;
}

std::string DumpTopmostLine() {
    // dump() without an indent writes no line breaks and escapes those inside strings, so the
    // result stays one line.
    return DumpWindow(luma::windows::Topmost(), luma::windows::Beeps()).dump();
}

}  // namespace luma::host
