// lumetra properties: the host plays the spooler's common property-sheet UI
// and an application asking for a printer's settings. It opens lumaui's
// document sheet (or, with --device, the printer sheet) and lets a script
// drive it as a person would; OK stores the record as the printer's printing
// preferences, or writes it to -o.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "error/error.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "host/core/record_file.h"
#include "host/properties/ui_script.h"
#include "host/properties/ui_script_runner.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/dialog_input.h"
#include "host/verbs/verbs.h"
#include "platform/common_ui.h"
#include "platform/error.h"
#include "platform/language.h"
#include "platform/module.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "platform/ui_automation.h"
#include "settings/driver_devmode.h"

namespace luma::host {
namespace {

using luma::settings::DriverDevMode;
using web::SessionEnd;

// Opens the driver's document or printer sheet through the common property-sheet UI and deals with
// the record that comes back. RunProperties checks the options, opens the printer and lumaui.so,
// builds the header that the sheet's entry point expects and blocks in the UI call while
// DialogInput supplies the actions. TakeResult then turns the answer into an exit code and a
// SessionEnd, storing or writing the record on the way. That end, or the error thrown instead, is
// passed to DialogInput, so the page learns how the session closed.
struct PropertiesArgs {
    std::string printer;
    bool device = false;
    std::string devmodeIn;
    std::string out;
    bool readOnly = false;
    std::string language;
    std::string script;
    std::string shots;
    int port = 0;
    std::string backTo;
    bool awaitConfirmation = false;
};

// Closed with OK (or Apply, then Cancel); a cancelled sheet exits kExitCancelled.
constexpr int kExitApplied = 0;
// Goes into the flags of the device header for --read-only; the document sheet gets
// DM_NOPERMISSION in its mode instead.
constexpr DWORD DPS_NOPERMISSION = 0x0001;

// Owns the loaded module. Copying is barred because a second owner would free the same handle
// again, and a pointer from Entry is good only while this object lives.
class PluginLibrary {
  public:
    PluginLibrary() : module_(LoadLibraryW(u"lumaui.so")) {
        // A throw here means the destructor does not run, so FreeLibrary never gets a null handle.
        if (!module_)
            throw Error::System(
                "cannot load lumaui.so beside the program; build the project first");
    }
    ~PluginLibrary() { FreeLibrary(module_); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    PFNPROPSHEETUI Entry(const char* name) const {
        auto entry = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(module_, name));
        if (!entry)
            throw Error::System(std::string("lumaui.so has no entry point ") + name +
                                "; rebuild the project");
        return entry;
    }

  private:
    HMODULE module_;
};

// Only the record's pointer is filled in; the other fields of the level 2 structure stay zero. The
// structure points into the caller's record, which must stay alive during the call.
void StorePreferences(HANDLE printer, DriverDevMode& record) {
    PRINTER_INFO_2W info{};
    info.pDevMode = &record.dmPublic;
    if (!SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0))
        throw Error::System(
            "cannot store the printer's printing preferences in the state folder (error " +
            std::to_string(GetLastError()) + ")");
}

// With --await-confirmation: the program that started this one stores the
// written record itself and says on standard input how that went, one line
// ("stored NAME" or "failed REASON"), before the page may say the sheet closed.
SessionEnd AwaitConfirmation() {
    // The flush matters: the other program must see this line before it knows to answer, while
    // this one blocks.
    std::cout << "awaiting confirmation" << std::endl;
    constexpr int kLongestWaitMs = 60000;
    constexpr std::size_t kLongestLine = 4096;
    std::string line;
    // One deadline for the whole line, so slow typing does not extend it: if bytes trickle in for
    // 45 seconds, poll waits at most 15 more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
        // Single bytes are read from the descriptor, not through std::cin, whose buffer could hold
        // input that poll no longer reports. Nothing after the newline is consumed.
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input ends the line just as a newline does, so "stored A" without a newline still
        // counts. At 4096 characters the next byte is dropped and the line is judged as it stands.
        if (n <= 0 || c == '\n' || line.size() >= kLongestLine) break;
        line += c;
    }
    // The prefix is seven characters with its space: "stored Photo" yields "Photo". A bare
    // "stored" matches neither form and ends in the last error.
    if (line.rfind("stored ", 0) == 0) return {SessionEnd::Kind::Stored, line.substr(7)};
    if (line.rfind("failed ", 0) == 0) throw Error::System(line.substr(7));
    throw Error::System(
        "the program that started lumetra did not say whether it stored the settings record");
}

// What the sheet gave: stored, written or nothing; the exit code, and what
// the browser's page says of it.
std::pair<int, SessionEnd> TakeResult(const HostContext& context, const PropertiesArgs& args,
                                      LONG answer, HANDLE printer,
                                      const std::u16string& printerName, DriverDevMode& out) {
    // Negative answers are errors and must be sorted out first, or the test against CPSUI_OK would
    // report them as a cancelled sheet.
    if (answer < 0)
        throw Error::Refused("the driver could not open the sheet (error " +
                             std::to_string(answer) + ")");
    const std::string name = luma::ToUtf8(printerName);
    auto say = [&context](const std::string& line) {
        if (!context.quiet) std::cout << line << "\n";
    };
    if (answer != CPSUI_OK) {
        say("cancelled: nothing changed");
        return {kExitCancelled, {SessionEnd::Kind::Cancelled, ""}};
    }
    // The printer sheet fills no record, so this return has to come before the header check.
    if (args.device) {
        say("closed the sheet of \"" + name + "\"");
        return {kExitApplied, {SessionEnd::Kind::Closed, ""}};
    }
    // Stands ahead of both the file and the printer, so a record that fails it reaches neither.
    if (!luma::settings::HasOwnHeader(out.dmPublic))
        throw Error::Refused("the driver gave back no settings record");
    // Comes before the read-only case: with -o and --read-only together the record is still
    // written, since the printer's preferences are not touched.
    if (!args.out.empty()) {
        WriteFileWhole(args.out, &out, sizeof out);
        say("settings record of \"" + name + "\" written to " + args.out);
        // The file is complete before the other program is told to go on. If that program reports
        // a failure, the error is thrown but the file stays.
        if (args.awaitConfirmation) return {kExitApplied, AwaitConfirmation()};
        return {kExitApplied, {SessionEnd::Kind::Written, args.out}};
    }
    if (args.readOnly) {
        // Said even when quiet, because OK was pressed and yet nothing is stored.
        std::cerr << "lumetra: opened without permission to change: the printing preferences stay "
                     "as they were\n";
        return {kExitApplied, {SessionEnd::Kind::Closed, ""}};
    }
    StorePreferences(printer, out);
    say("printing preferences of \"" + name + "\" stored");
    return {kExitApplied, {SessionEnd::Kind::Stored, name}};
}

int RunProperties(HostContext& context, const PropertiesArgs& args) {
    // Set before any sheet opens. The option's check lets only en and ja through, so the other
    // branch means en; without --lang the language is left alone.
    if (!args.language.empty())
        LumaSetUiLanguage(args.language == "ja" ? LANG_ID_JAPANESE : LANG_ID_ENGLISH);
    EnsureReadyMadePrinters(context);
    if (args.device && (!args.devmodeIn.empty() || !args.out.empty()))
        throw Error::Usage(
            "--device shows the printer sheet, which has no settings record: leave out --devmode "
            "and -o");
    if (args.awaitConfirmation && args.out.empty())
        throw Error::Usage(
            "--await-confirmation waits on the storing of the record -o writes: give -o");
    const DialogInputOptions inputOptions{args.script, args.shots, args.port, args.language,
                                          args.backTo};
    // Prepared before the printer is looked up, so an error thrown for the script comes before any
    // sheet is shown.
    auto runner = PrepareDialogScript(inputOptions);

    luma::spooler::PrinterRecord printer = ResolvePrinter(args.printer);
    OpenedPrinter opened(printer.name);
    // A copy of its own, because the headers below take a writable pointer to the name.
    std::u16string printerName = printer.name;
    PluginLibrary lumaui;

    std::unique_ptr<RecordFile> input;
    if (!args.devmodeIn.empty()) input = std::make_unique<RecordFile>(args.devmodeIn);
    DriverDevMode out;
    std::memset(&out, 0, sizeof out);

    // Both headers are declared outside the branches because lParam carries the address of one of
    // them into the UI call; inside a branch it would dangle. The record, the name and the input
    // they point to must also last until that call returns.
    DOCUMENTPROPERTYHEADER document{};
    DEVICEPROPERTYHEADER device{};
    PFNPROPSHEETUI sheet = nullptr;
    LPARAM lParam = 0;
    if (args.device) {
        device = {sizeof device, static_cast<WORD>(args.readOnly ? DPS_NOPERMISSION : 0),
                  opened.Handle(), printerName.data()};
        sheet = lumaui.Entry("DrvDevicePropertySheets");
        lParam = reinterpret_cast<LPARAM>(&device);
    } else {
        // DM_IN_BUFFER is set exactly when the header has an input record. With --devmode and
        // --read-only all four flags are on; with neither, only DM_OUT_BUFFER and DM_PROMPT.
        DWORD mode = DM_OUT_BUFFER | DM_PROMPT | (input ? DM_IN_BUFFER : 0) |
                     (args.readOnly ? DM_NOPERMISSION : 0);
        document = {sizeof document,
                    0,
                    opened.Handle(),
                    printerName.data(),
                    input ? const_cast<DEVMODEW*>(input->Record()) : nullptr,
                    &out.dmPublic,
                    static_cast<DWORD>(sizeof out),
                    mode};
        sheet = lumaui.Entry("DrvDocumentPropertySheets");
        lParam = reinterpret_cast<LPARAM>(&document);
    }

    // Created last, when the printer, library and header are ready, so that input is in place as
    // the sheet starts.
    DialogInput person(runner, context, inputOptions);
    DWORD result = 0;
    const LONG answer = CommonPropertySheetUIW(nullptr, sheet, lParam, &result);
    // Told at once that the dialog is over; the outcome follows through Finish, since storing or
    // waiting for confirmation can still take time or fail.
    person.DialogEnded();
    try {
        auto [code, end] = TakeResult(context, args, answer, opened.Handle(), printerName, out);
        person.Finish(end);
        return code;
    } catch (const Error& e) {
        // The page hears of the failure first; the rethrow then leaves the exit code to the
        // caller.
        person.Finish({SessionEnd::Kind::Failed, e.Text()});
        throw;
    }
}

}  // namespace

void AddPropertiesCommand(CLI::App& app, HostContext& context, int& exitCode) {
    // Shared with the callback, which runs after this function has returned.
    auto args = std::make_shared<PropertiesArgs>();
    auto* cmd = app.add_subcommand(
        "properties", "open the printer's property sheet in a browser, or drive it with a script");
    cmd->add_option("--printer", args->printer,
                    "printer by name, or any unique part of it (default: the default printer)");
    cmd->add_flag("--device", args->device, "the printer sheet instead of the document sheet");
    cmd->add_option("--devmode", args->devmodeIn, "settings record file the sheet starts from");
    cmd->add_option("-o,--out", args->out,
                    "write the record to this file instead of storing it with the printer")
        ->check(kOutputFileName);
    cmd->add_flag("--read-only", args->readOnly,
                  "open without permission to change (every setting disabled)");
    cmd->add_option("--lang", args->language, "language of the dialogs: en or ja")
        ->check(CLI::IsMember({"en", "ja"}));
    cmd->add_option(
        "--script", args->script,
        "actions, one a line (-: standard input, line by line); none: the sheet in a browser");
    // The range excludes 0, so a port of 0 in the arguments means that none was given.
    cmd->add_option(
           "--port", args->port,
           "without --script: the port of the browser's address on 127.0.0.1 (default: a free one)")
        ->check(CLI::Range(1, 65535));
    cmd->add_option("--shots", args->shots, "folder for the pictures of `shot NAME`");
    cmd->add_option("--back-to", args->backTo,
                    "without --script: an http:// address the page links once the sheet has ended "
                    "(the page it was opened from)");
    cmd->add_flag("--await-confirmation", args->awaitConfirmation,
                  "with -o, for a program that stores the record itself: after writing it, print "
                  "\"awaiting confirmation\" and read one line, \"stored NAME\" or \"failed "
                  "REASON\", which the browser's page then tells");
    cmd->callback([&context, &exitCode, args] { exitCode = RunProperties(context, *args); });
}

}  // namespace luma::host
