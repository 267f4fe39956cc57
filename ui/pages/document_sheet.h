// The state of one open document property sheet: created when the common UI
// initialises the sheet, kept in its UserData, destroyed with it.
#pragma once

#include <array>
#include <memory>

#include "platform/printer_ui.h"
#include "settings/settings_holder.h"
#include "ui/pages/document_page.h"

namespace luma::ui {

class PaperPage;

// Paper, Options, Colour Adjust: the sheet's pages in order.
inline constexpr std::size_t kDocumentPageSlots = 3;

class DocumentSheetContext {
  public:
    DocumentSheetContext(HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetProc, bool mayModify);
    ~DocumentSheetContext();
    DocumentSheetContext(const DocumentSheetContext&) = delete;
    DocumentSheetContext& operator=(const DocumentSheetContext&) = delete;

    settings::SettingsHolder& Holder() { return holder_; }
    bool MayModify() const { return mayModify_; }

    // Creates the page objects and adds them to the sheet in order; a page
    // the common UI does not take stops the adding.
    void AddPages();
    // CPSFUNC_SET_RESULT with the handle the page was added under.
    void ReportApplied(const DocumentPage& page) const;
    // The first page, whose cut working copy the Options page edits.
    PaperPage* Paper() const;

  private:
    settings::SettingsHolder holder_;
    HANDLE comPropSheet_;
    PFNCOMPROPSHEET comPropSheetProc_;
    std::array<LONG_PTR, kDocumentPageSlots> pageHandles_{};
    std::array<std::unique_ptr<DocumentPage>, kDocumentPageSlots> pages_{};
    bool mayModify_;
};

}  // namespace luma::ui
