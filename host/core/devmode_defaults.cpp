/*
 * Forms the default settings record for a model by running the settings code against a temporary
 * printer. The driver name comes from the string table of the rendering module, the printer is
 * registered with the in-process spooler, and SettingsHolder builds the record from that printer's
 * name.
 */
#include "host/core/devmode_defaults.h"

#include "error/error.h"
#include "platform/error.h"
#include "platform/resource.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "settings/eng_string_loader.h"
#include "settings/model_names.h"
#include "settings/settings_holder.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::host {

HMODULE RenderResourceModule() {
    // Opened on the first call and kept, so all callers share one module handle.
    static HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so");
    return module;
}

std::u16string ModelDriverName(int modelNumber) {
    luma::settings::EngStringLoader name(RenderResourceModule());
    // An empty string counts as a missing model, too.
    if (!name.Load(luma::settings::ModelNameId(modelNumber)) || name.Length() == 0)
        throw Error::Usage("the driver has no model " + std::to_string(modelNumber));
    return std::u16string(name.Text(), name.Length());
}

luma::settings::DriverDevMode BuildDefaultRecord(int modelNumber,
                                                 const std::u16string& printerName) {
    const std::u16string driver = ModelDriverName(modelNumber);
    const std::u16string name = printerName.empty() ? driver : printerName;

    // A printer that exists only for this command: the state folder's
    // printers neither take part nor change.
    auto& spooler = luma::spooler::Spooler::Instance();
    spooler.Reset();
    luma::spooler::PrinterRecord printer;
    printer.name = name;
    printer.driverName = driver;
    // Model 1 gets the SCSI port, any other number the USB port.
    printer.portName = modelNumber == 1 ? u"SCSI" : u"USB001";
    if (!spooler.AddPrinter(printer))
        throw Error::System("cannot set up a printer named \"" + luma::ToUtf8(name) + "\"");

    luma::settings::SettingsHolder holder;
    if (!holder.OpenForName(RenderResourceModule(), name.c_str()) || !holder.LoadDefaults()) {
        // Read before the reset, which could change the last error.
        const DWORD error = GetLastError();
        spooler.Reset();
        throw Error::System("cannot form the default settings record (error " +
                            std::to_string(error) + ")");
    }
    // Copied by value, so the result does not depend on the holder released next.
    luma::settings::DriverDevMode record = *holder.Record();
    holder.Release();
    spooler.Reset();
    return record;
}

}  // namespace luma::host
