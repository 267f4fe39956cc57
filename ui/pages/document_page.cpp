/*
 * Passes a page's questions and reports on to its sheet; while none is attached, changing is
 * refused and reports are dropped.
 */
#include "ui/pages/document_page.h"

#include "ui/pages/document_sheet.h"

namespace luma::ui {

bool DocumentPage::MayModify() const { return sheet_ && sheet_->MayModify(); }

void DocumentPage::ReportApplied() const {
    if (sheet_) sheet_->ReportApplied(*this);
}

}  // namespace luma::ui
