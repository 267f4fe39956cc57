/*
 * Gives a WindowKind a fixed lower-case name; None and values without a case leave the switch and
 * yield "none", so the result is never null and never needs freeing.
 */
#include "platform/common_dialogs.h"
#include "platform/common_ui.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/property_sheet.h"
#include "platform/ui_automation.h"
#include "platform/window.h"

namespace luma::windows {

const char* WindowKindName(WindowKind kind) {
    switch (kind) {
        case WindowKind::Dialog: return "dialog";
        case WindowKind::PropertySheet: return "sheet";
        case WindowKind::MessageBox: return "messagebox";
        case WindowKind::FileDialog: return "filedialog";
        case WindowKind::None: break;
    }
    return "none";
}

}  // namespace luma::windows
