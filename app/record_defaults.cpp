#include "record_defaults.h"

#include "error/error.h"
#include "job_session.h"
#include "lumetra_driver.h"
#include "vendor_options.h"

namespace luma::app {

void ApplyRecordAsDefaults(pappl_printer_t* printer, const luma::host::DriverDevMode& record) {
    const auto& papers = PapersOfModel(ModelOf(printer));
    const PaperMedia* paper = nullptr;
    for (const auto& candidate : papers)
        if (candidate.code == record.dmPrivate.paperCode) paper = &candidate;
    if (!paper) throw Error::Usage("the settings name no paper of this printer");
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    FillMediaCol(data.media_default, *paper);
    FillMediaCol(data.media_ready[0], *paper);
    data.orient_default = record.dmPublic.dmOrientation == DMORIENT_LANDSCAPE ? IPP_ORIENT_LANDSCAPE
                                                                              : IPP_ORIENT_PORTRAIT;
    // copies-default stays PAPPL's own 1: PAPPL 1.3 adds it itself and has
    // no field for it, so a second value would make the answer invalid.
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    const auto options = VendorOptionsFor(record);
    cups_option_t* vendor = nullptr;
    int count = 0;
    for (const auto& option : options) {
        count = cupsAddOption(option.name.c_str(), option.defaultValue.c_str(), count, &vendor);
        count = cupsAddOption((option.name + "-default").c_str(), option.defaultValue.c_str(),
                              count, &vendor);
    }
    // The driver data takes the attributes; the vendor defaults go in after.
    const bool ok = papplPrinterSetDriverData(printer, &data, attrs) &&
                    papplPrinterSetDriverDefaults(printer, &data, count, vendor);
    cupsFreeOptions(count, vendor);
    if (!ok) throw Error::System("the printer did not take the new defaults");
}

}  // namespace luma::app
