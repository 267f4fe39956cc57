// `lumetra devmode defaults` and `lumetra devmode show`: the printer's default
// settings record, and any record field by field.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/core/devmode_defaults.h"
#include "host/core/devmode_show.h"
#include "host/core/input_file.h"
#include "host/core/record_file.h"
#include "host/verbs/verbs.h"
#include "platform/services/text.h"
#include "settings/driver_devmode.h"

namespace luma::host {
namespace {

// An empty output and "-" both mean standard output. An empty printerName is passed on as it is to
// BuildDefaultRecord.
struct DefaultsOptions {
    std::string model;
    std::string printerName;
    std::string output;
};

struct ShowOptions {
    std::string file;
    bool json = false;
};

// Builds the record in memory first, then sends its raw bytes either to standard output or to a
// file.
int RunDefaults(const DefaultsOptions& options, const HostContext& context) {
    // The option check admits only "scsi" and "usb", so everything that is not "scsi" here is
    // "usb", model 2.
    const int model = options.model == "scsi" ? 1 : 2;
    const std::u16string name = luma::ToUtf16(options.printerName);
    // An empty result from text that was not empty means the conversion failed. The first test
    // keeps an omitted name from being taken for a bad one.
    if (!options.printerName.empty() && name.empty())
        throw Error::Usage("--printer-name is not valid UTF-8");
    const luma::settings::DriverDevMode record = BuildDefaultRecord(model, name);
    if (options.output.empty() || options.output == "-") {
        // Raw bytes would garble a terminal, so they are written only when standard output is a
        // pipe or a file.
        if (isatty(STDOUT_FILENO))
            throw Error::Usage(
                "the record is binary: name a file with -o FILE, or redirect the output");
        std::cout.write(reinterpret_cast<const char*>(&record), sizeof record);
        // Flushing before the test matters: a full disk may show only when the buffered bytes are
        // really written, and the command would otherwise report success.
        std::cout.flush();
        if (!std::cout) throw Error::System("cannot write the record to the standard output");
        return 0;
    }
    WriteFileWhole(options.output, &record, sizeof record);
    // Reached only when a named file was written, since the standard output path has already
    // returned.
    if (!context.quiet)
        std::cerr << "wrote " << sizeof record << " bytes: the default settings of "
                  << (model == 1 ? "a SCSI" : "an LPT/USB") << " printer, to " << options.output
                  << "\n";
    return 0;
}

// Reads a record of limited size and insists on at least a whole public DEVMODEW. A file holding
// that header with little or no driver data after it is accepted.
std::vector<std::uint8_t> ReadRecordFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes = ReadInput(path, "settings record", kMaxRecordBytes);
    if (bytes.size() < sizeof(DEVMODEW))
        throw Error::Input(path.string() + ": not a settings record (" +
                           std::to_string(bytes.size()) + " bytes; even the public header has " +
                           std::to_string(sizeof(DEVMODEW)) + ")");
    return bytes;
}

int RunShow(const ShowOptions& options) {
    const std::vector<std::uint8_t> bytes = ReadRecordFile(options.file);
    // A longer file is shown as far as the driver's record goes.
    const std::size_t shown = std::min(bytes.size(), luma::settings::kRecordSize);
    // The span only views the bytes, so the vector must live until the printing below is done.
    const std::span<const std::uint8_t> record(bytes.data(), shown);
    if (options.json)
        std::cout << DevmodeToJson(record).dump(2) << "\n";
    else
        std::cout << FormatDevmodeTable(record);
    return 0;
}

}  // namespace

// Finds the devmode command or creates it on first use. Both functions that add subcommands to it
// go through here, so they can run in either order without registering the name twice.
CLI::App& DevmodeCommand(CLI::App& app) {
    const auto existing =
        app.get_subcommands([](CLI::App* sub) { return sub->get_name() == "devmode"; });
    if (!existing.empty()) return *existing.front();
    CLI::App* devmode = app.add_subcommand("devmode", "make and show settings records");
    // Exactly one subcommand must be given; a bare `lumetra devmode` is a usage error.
    devmode->require_subcommand(1);
    return *devmode;
}

void AddDevmodeCommand(CLI::App& app, HostContext& context, int& exitCode) {
    CLI::App& devmode = DevmodeCommand(app);

    auto defaults = std::make_shared<DefaultsOptions>();
    CLI::App* make = devmode.add_subcommand(
        "defaults", "write the default settings record (2368 bytes) of a printer of one model");
    make->add_option("--model", defaults->model, "scsi or usb (LPT/USB)")
        ->required()
        ->check(CLI::IsMember({"scsi", "usb"}));
    make->add_option("--printer-name", defaults->printerName,
                     "the printer's name (default: the driver name of the model)");
    make->add_option("-o,--output", defaults->output, "file to write (default: standard output)")
        ->check(kOutputFileName);
    // The callback keeps the options alive, while context and exitCode are references that must
    // last until the parse has run.
    make->callback([defaults, &context, &exitCode] { exitCode = RunDefaults(*defaults, context); });

    auto show = std::make_shared<ShowOptions>();
    CLI::App* list =
        devmode.add_subcommand("show", "print every field of a settings record by name");
    list->add_option("file", show->file, "the record file")->required();
    list->add_flag("--json", show->json, "JSON with every field");
    list->callback([show, &exitCode] { exitCode = RunShow(*show); });
}

}  // namespace luma::host
