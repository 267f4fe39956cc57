/*
 * Creates the document pages, hands them to the common UI and reports their results to it. pages_
 * and pageHandles_ share their indexes, so a page's slot also finds the handle it was added under.
 * AddPages has to run before ReportApplied or Paper have anything to work with.
 */
#include "ui/pages/document_sheet.h"

#include "platform/property_sheet.h"
#include "ui/framework/dialog_base.h"
#include "ui/pages/color_adjust_page.h"
#include "ui/pages/options_page.h"
#include "ui/pages/paper_page.h"

namespace luma::ui {
namespace {

// The pages in sheet order.
std::array<std::unique_ptr<DocumentPage>, kDocumentPageSlots> CreatePages() {
    HMODULE module = framework::DialogBase::Module();
    // PaperPage must stay first, because Paper() casts slot 0 to it.
    return {std::make_unique<PaperPage>(module), std::make_unique<OptionsPage>(module),
            std::make_unique<ColorAdjustPage>(module)};
}

}  // namespace

DocumentSheetContext::DocumentSheetContext(HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetProc,
                                           bool mayModify)
    : comPropSheet_(comPropSheet), comPropSheetProc_(comPropSheetProc), mayModify_(mayModify) {}

// The pages go before the holder whose record they point into.
DocumentSheetContext::~DocumentSheetContext() {
    for (auto& page : pages_) page.reset();
}

void DocumentSheetContext::AddPages() {
    pages_ = CreatePages();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        DocumentPage* page = pages_[i].get();
        if (!page) continue;
        // Attached before the page is handed over, so Record() works from its first message on.
        page->AttachHolder(&holder_);
        PROPSHEETPAGEW description{};
        description.dwSize = sizeof description;
        description.dwFlags = 0;
        description.hInstance = framework::DialogBase::Module();
        description.pszTemplate = MAKEINTRESOURCEW(page->TemplateId());
        description.pfnDlgProc = page->Procedure();
        // The sheet page carries a bare pointer; pages_ keeps the ownership, so the object must
        // outlive it.
        description.lParam = reinterpret_cast<LPARAM>(page);
        HPROPSHEETPAGE created = CreatePropertySheetPageW(&description);
        // Zero stands for a page that could not be created as well as for one that was refused.
        LONG_PTR handle = created ? comPropSheetProc_(comPropSheet_, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                      reinterpret_cast<LPARAM>(created), 0)
                                  : 0;
        if (handle == 0) {
            // The sheet did not take it, so nothing else will free it; the
            // pages after it would depend on it, so the adding stops.
            if (created) DestroyPropertySheetPage(created);
            // Pages already added stay; this slot and the later ones become null.
            for (std::size_t rest = i; rest < pages_.size(); ++rest) pages_[rest].reset();
            return;
        }
        // Until this point MayModify() of the page answers false.
        page->AttachSheet(this);
        pageHandles_[i] = handle;
    }
}

// A page that is not in the list, or has no handle, is passed over silently.
void DocumentSheetContext::ReportApplied(const DocumentPage& page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == &page && pageHandles_[i] != 0)
            comPropSheetProc_(comPropSheet_, CPSFUNC_SET_RESULT, pageHandles_[i], CPSUI_OK);
}

// Null when slot 0 is empty, so the result needs a check.
PaperPage* DocumentSheetContext::Paper() const { return static_cast<PaperPage*>(pages_[0].get()); }

}  // namespace luma::ui
