// lumetra caps: what DrvDeviceCapabilities answers for a printer, by name or number.
#include <cstring>
#include <iostream>
#include <memory>

#include "host/core/capability_names.h"
#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "host/core/record_file.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/verbs.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

// CLI11 fills these during parsing. An empty devmode means no record is loaded, and the driver is
// then asked with a null record.
struct CapsOptions {
    std::string capability;
    std::string printer;
    std::string devmode;
};

// Reads one value at a byte offset. It copies instead of casting because a byte vector's contents
// need not be aligned for T. Nothing here checks the range, so the caller keeps offset plus
// sizeof(T) within the bytes.
template <typename T>
T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Reads one fixed-width text slot. Both offset and width count UTF-16 units, hence the doubling
// when they become bytes.
std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t offsetChars,
                 std::size_t slotChars) {
    std::u16string slot(slotChars, u'\0');
    std::memcpy(slot.data(), bytes.data() + offsetChars * 2, slotChars * 2);
    // Passing c_str() ends the text at its first null, so padding after a short name is dropped. A
    // name that fills its slot still ends, because the string keeps a terminator of its own.
    return luma::ToUtf8(slot.c_str());
}

// The output of the answer, one item a line.
void ShowOutput(WORD capability, DWORD answer, const std::vector<std::uint8_t>& out) {
    switch (capability) {
        case DC_PAPERS:
            for (DWORD i = 0; i < answer; ++i) std::cout << "  " << At<WORD>(out, 2 * i) << "\n";
            break;
        case DC_PAPERSIZE:
            // Each item is two 4-byte LONGs, so item 2 has its width at byte 16 and its height at
            // byte 20.
            for (DWORD i = 0; i < answer; ++i)
                std::cout << "  " << At<LONG>(out, 8 * i) << " x " << At<LONG>(out, 8 * i + 4)
                          << " (tenths of a millimetre)\n";
            break;
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
            // Both extents are packed in the answer itself and the output buffer is not read:
            // 0x0B9A0834 prints as 2100 x 2970.
            std::cout << "  " << LOWORD(answer) << " x " << HIWORD(answer)
                      << " (tenths of a millimetre)\n";
            break;
        case DC_BINS:
            std::cout << "  bin " << At<WORD>(out, 0) << "\n";
            break;
        case DC_BINNAMES:
            std::cout << "  \"" << Text(out, 0, CCHBINNAME) << "\"\n";
            break;
        case DC_ENUMRESOLUTIONS:
            for (DWORD i = 0; i < answer; ++i)
                std::cout << "  " << At<LONG>(out, 8 * i) << " x " << At<LONG>(out, 8 * i + 4)
                          << " dpi\n";
            break;
        case DC_PAPERNAMES:
        case DC_MEDIAREADY:
            // Names sit in slots of CCHPAPERNAME (64) characters, so the third one starts at
            // character 128, which is byte 256.
            for (DWORD i = 0; i < answer; ++i)
                std::cout << "  \"" << Text(out, i * CCHPAPERNAME, CCHPAPERNAME) << "\"\n";
            break;
        case DC_FILEDEPENDENCIES:
        case DC_PERSONALITY:
            std::cout << "  \"" << Text(out, 0, 1) << "\" (empty)\n";
            break;
        // Other capabilities have no item list to show; RunCaps has already printed their number.
        default:
            break;
    }
}

int RunCaps(const CapsOptions& options, HostContext& context) {
    auto capability = CapabilityByName(options.capability);
    if (!capability)
        throw Error::Usage("unknown capability \"" + options.capability +
                           "\" (a DC_ name such as DC_PAPERS, or a number)");
    EnsureReadyMadePrinters(context);
    auto printer = ResolvePrinter(options.printer);
    // Declared at function level so that the record outlives the Capability call, which gets a
    // pointer to it.
    std::unique_ptr<RecordFile> record;
    if (!options.devmode.empty()) record = std::make_unique<RecordFile>(options.devmode);
    LumauiClient lumaui;
    OpenedPrinter opened(printer.name);
    std::vector<std::uint8_t> output;
    DWORD answer = lumaui.Capability(opened.Handle(), *capability,
                                     record ? record->Record() : nullptr, &output);
    std::cout << CapabilityName(*capability) << " (" << *capability << ") on \""
              << luma::ToUtf8(printer.name) << "\": ";
    // This must be tested before ShowOutput, which would take the value as an item count of
    // 4294967295. An unanswered capability is a result, not a failure, so the exit code stays 0.
    if (answer == GDI_ERROR) {
        std::cout << "GDI_ERROR (not answered)\n";
        return 0;
    }
    std::cout << answer;
    // Flag words, versions and large packed answers are easier to read in hex as well. The switch
    // back to decimal matters because ShowOutput prints to the same stream.
    if (answer >= 0x10000 || *capability == DC_FIELDS || *capability == DC_VERSION ||
        *capability == DC_DRIVER)
        std::cout << " (0x" << std::hex << answer << std::dec << ")";
    std::cout << "\n";
    ShowOutput(*capability, answer, output);
    return 0;
}

}  // namespace

void AddCapsCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto options = std::make_shared<CapsOptions>();
    auto* caps = app.add_subcommand("caps", "ask the driver a capability (DrvDeviceCapabilities)");
    caps->add_option("CAPABILITY", options->capability,
                     "a DC_ name (DC_PAPERS, papers) or a number")
        ->required();
    caps->add_option("--printer", options->printer, "printer name (default: the default printer)");
    caps->add_option("--devmode", options->devmode,
                     "settings record file to merge before answering");
    // The callback shares ownership of the options because it runs after this function has
    // returned. The context and exitCode are held by reference and must outlive the parse.
    caps->callback([options, &context, &exitCode] { exitCode = RunCaps(*options, context); });
}

}  // namespace luma::host
