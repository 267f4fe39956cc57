// Loads lumaui the way the spooler does and gives each test two printers,
// one per model, with no stored settings.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/printer_ui.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/driver_devmode.h"

namespace luma::ui::testing {

// SetUp registers these printer names with the driver names below; tests pass them to the exports
// to choose a model.
inline constexpr char16_t kScsiPrinter[] = u"Photo SCSI";
inline constexpr char16_t kLptPrinter[] = u"Photo USB";
inline constexpr char16_t kScsiDriver[] = u"VELDRAN LUMETRA-DX(SCSI)";
inline constexpr char16_t kLptDriver[] = u"VELDRAN LUMETRA-DX(LPT/USB)";

using Record = luma::settings::DriverDevMode;

// Base of the plug-in tests. SetUp fills the process-wide spooler, loads the library, looks up its
// exports and opens both printers, in that order, since lookups need the module and opening needs
// the registered printers. TearDown releases them and empties the spooler for the next test.
class LumauiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& spooler = luma::spooler::Spooler::Instance();
        // The spooler is a singleton shared by the tests of this process, so printers from an
        // earlier one are dropped before new ones are added.
        spooler.Reset();
        spooler.SetStateDirectory({});
        ASSERT_TRUE(spooler.AddPrinter({kScsiPrinter, kScsiDriver, u"LUMETRA(1:0:4)", u"", {}}));
        ASSERT_TRUE(spooler.AddPrinter({kLptPrinter, kLptDriver, u"USB001", u"", {}}));
        module_ = LoadLibraryW(u"lumaui.so");
        // Fatal, because the lookups below need the module. GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_NE(module_, nullptr) << "lumaui.so must sit beside the test";
        documentSheets = Proc<DrvDocumentPropertySheetsProc>("DrvDocumentPropertySheets");
        deviceSheets = Proc<DrvDevicePropertySheetsProc>("DrvDevicePropertySheets");
        capabilities = Proc<DrvDeviceCapabilitiesProc>("DrvDeviceCapabilities");
        convert = Proc<DrvConvertDevModeProc>("DrvConvertDevMode");
        queryPrint = Proc<DevQueryPrintExProc>("DevQueryPrintEx");
        printerEvent = Proc<DrvPrinterEventProc>("DrvPrinterEvent");
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kScsiPrinter), &scsi, nullptr));
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kLptPrinter), &lpt, nullptr));
    }

    void TearDown() override {
        // The null checks cover a SetUp that stopped halfway. The handles are closed while the
        // library is still loaded; after FreeLibrary the export pointers must not be called.
        if (scsi) ClosePrinter(scsi);
        if (lpt) ClosePrinter(lpt);
        if (module_) FreeLibrary(module_);
        luma::spooler::Spooler::Instance().Reset();
    }

    // F cannot be deduced from the argument, so callers name the export's type, and it must match
    // the real signature because the cast is unchecked.
    template <typename F>
    F Proc(const char* name) {
        auto proc = reinterpret_cast<F>(GetProcAddress(module_, name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }

    // The printer's defaults as the plug-in forms them.
    Record Defaults(const char16_t* printer) {
        Record out;
        // Zeroed first so that bytes the export does not write, padding included, are equal
        // between two calls and whole records can be compared.
        std::memset(&out, 0, sizeof out);
        LONG size = sizeof out;
        EXPECT_TRUE(convert(const_cast<LPWSTR>(printer), nullptr, &out.dmPublic, &size,
                            CDM_DRIVER_DEFAULT));
        return out;
    }

    HMODULE module_ = nullptr;
    HANDLE scsi = nullptr;
    HANDLE lpt = nullptr;
    DrvDocumentPropertySheetsProc documentSheets = nullptr;
    DrvDevicePropertySheetsProc deviceSheets = nullptr;
    DrvDeviceCapabilitiesProc capabilities = nullptr;
    DrvConvertDevModeProc convert = nullptr;
    DevQueryPrintExProc queryPrint = nullptr;
    DrvPrinterEventProc printerEvent = nullptr;
};

// Copies the raw record, padding included, into a vector that EXPECT_EQ can compare and print.
inline std::vector<std::uint8_t> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return {p, p + sizeof record};
}

// Sets every byte, not every field: with 0x5A a 16-bit member reads 0x5A5A.
inline Record FilledRecord(std::uint8_t value) {
    Record record;
    std::memset(&record, value, sizeof record);
    return record;
}

}  // namespace luma::ui::testing
