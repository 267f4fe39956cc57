/*
 * Decides whether a job's settings record can be printed and supplies the message when it cannot.
 * QueryPrint passes the record to CheckRecord, whose code is either kPrintable or an offset to a
 * message string. A rejected job returns FALSE with the text, or with the length the caller's
 * buffer needs.
 */
#include "ui/print_check.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/printer_ui.h"
#include "settings/driver_devmode.h"
#include "ui/entry_points.h"
#include "ui/framework/module_handle.h"
#include "ui/framework/string_loader.h"
#include "ui/paper_tables.h"

namespace luma::ui {
namespace {

constexpr SHORT kSmallestScale = 25;
constexpr SHORT kLargestScale = 400;

}  // namespace

// A missing record counts as printable. The header check must stay ahead of the cast to
// DriverDevMode, which relies on the private part being present.
DWORD CheckRecord(const DEVMODEW* record) {
    if (!record) return kPrintable;
    if (!luma::settings::HasOwnHeader(*record)) return kInvalidRecord;
    if (record->dmOrientation != DMORIENT_PORTRAIT && record->dmOrientation != DMORIENT_LANDSCAPE)
        return kInvalidOrientation;
    if (record->dmScale < kSmallestScale || record->dmScale > kLargestScale) return kInvalidScale;
    // The private part is there: the header says the record is 2368 bytes long.
    const auto& own = *reinterpret_cast<const luma::settings::DriverDevMode*>(record);
    auto model = LoadModelFacts(own.dmPrivate.modelNumber);
    // A model number without tables is no record of this driver.
    if (!model || model->papers.empty()) return kInvalidRecord;
    if (record->dmCopies < 1 || record->dmCopies > model->maximumCopies) return kInvalidCopies;
    // Resolutions are compared with those of the model's first paper; the test above guarantees
    // that there is one.
    const auto& entries = model->papers.front().resolutions;
    bool matches =
        std::any_of(entries.begin(), entries.end(), [record](const ResolutionChoice& entry) {
            return entry.x == record->dmPrintQuality && entry.y == record->dmYResolution;
        });
    return matches ? kPrintable : kInvalidResolution;
}

}  // namespace luma::ui

BOOL luma::ui::QueryPrint(PDEVQUERYPRINT_INFO pDQPInfo) {
    if (!pDQPInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    luma::ui::PrintCheck check{pDQPInfo->hPrinter, pDQPInfo->pDevMode};
    check.error = luma::ui::CheckRecord(check.record);
    if (check.error == luma::ui::kPrintable) return TRUE;

    luma::framework::StringLoader message(luma::framework::ResourceModule());
    // Code 103, for example, loads string 2003.
    message.Load(luma::ui::kPrintCheckMessageBase + check.error);
    // Counts the terminator: a text of 40 characters needs a buffer of 41.
    DWORD needed = static_cast<DWORD>(message.Length()) + 1;
    if (pDQPInfo->pszErrorStr && pDQPInfo->cchErrorStr >= needed) {
        LPCWSTR text = message.Text() ? message.Text() : u"";
        std::copy(text, text + needed - 1, pDQPInfo->pszErrorStr);
        pDQPInfo->pszErrorStr[needed - 1] = u'\0';
    } else {
        pDQPInfo->cchNeeded = needed;
    }
    return FALSE;
}
