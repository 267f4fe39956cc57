// A page of the document property sheet: it works on the sheet's settings
// holder and reaches the sheet (its permission to change, the common UI's
// callback, the other pages) through the sheet context.
#pragma once

#include "settings/settings_holder.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {

class DocumentSheetContext;

class DocumentPage : public framework::PropertyPageBase {
  public:
    using PropertyPageBase::PropertyPageBase;

    // Given before the page is added to the sheet.
    void AttachHolder(settings::SettingsHolder* holder) { holder_ = holder; }
    // Given once the sheet took the page.
    void AttachSheet(DocumentSheetContext* sheet) { sheet_ = sheet; }

  protected:
    settings::DriverDevMode& Record() const { return *holder_->Record(); }
    DocumentSheetContext& Sheet() const { return *sheet_; }
    bool MayModify() const;
    // Tells the common UI that this page applied: it copies the record out.
    void ReportApplied() const;

  private:
    settings::SettingsHolder* holder_ = nullptr;
    DocumentSheetContext* sheet_ = nullptr;
};

}  // namespace luma::ui
