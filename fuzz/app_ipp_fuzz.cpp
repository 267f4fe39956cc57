// A print request's attributes as lumetra-app takes them, whatever a client
// sends: the media (by name and size), the copies and the driver's vendor
// options through ChoicesFromIpp, then the job's settings record formed
// through lumaui (FormJobRecord); and the vendor options the app offers for
// a stored printer record (VendorOptionsFor, as IPP attributes). A refusal
// is always a luma::Error of the user's kind; a job that is taken prints on
// the paper it asked for; every offered default is among its own choices,
// and a job that asks for exactly the offered defaults is taken.
//
// Input: a flag byte (bit 0 the model, bit 1 an offered-defaults run), a
// copies byte, a media byte; then either a stored record (offered defaults)
// or "name=value" lines of vendor options, with "media=NAME WIDTH LENGTH"
// for a media choice of its own.
#include <cups/cups.h>
#include <pappl/pappl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/job_settings.h"
#include "app/paper_media.h"
#include "app/vendor_options.h"
#include "error/error.h"
#include "host/core/lumaui_client.h"
#include "host/core/print_options.h"
#include "host/core/printer_setup.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"

namespace {

using luma::app::PaperMedia;
using luma::app::VendorOption;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A refusal the person who sent the job is told about: never a failure of
// the system or the device.
void RequireRefusal(const luma::Error& error) {
    Require(error.Kind() == luma::ErrorKind::Usage || error.Kind() == luma::ErrorKind::Refused);
}

// The two models' printers, lumaui and the papers, made once.
struct World {
    World() {
        const char16_t* drivers[] = {luma::host::kScsiDriverName, luma::host::kLptDriverName};
        for (int model = 0; model < 2; ++model) {
            std::u16string name = drivers[model];
            luma::spooler::Spooler::Instance().AddPrinter({name, name, u"FUZZ:", u"", {}});
            OpenPrinterW(name.data(), &printers[model], nullptr);
            papers[model] = luma::app::PapersAsMedia(lumaui, printers[model]);
            defaults[model] = lumaui.FormRecord(printers[model], nullptr);
            Require(!papers[model].empty() && defaults[model].has_value());
        }
    }
    luma::host::LumauiClient lumaui;
    HANDLE printers[2] = {nullptr, nullptr};
    std::vector<PaperMedia> papers[2];
    std::optional<luma::host::DriverDevMode> defaults[2];
};

// The job's options as PAPPL hands them over; the vendor options freed with it.
class Options {
  public:
    Options() { std::memset(&options_, 0, sizeof options_); }
    ~Options() { cupsFreeOptions(options_.num_vendor, options_.vendor); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    pappl_pr_options_t& get() { return options_; }
    void Media(const std::string& name, int width, int length) {
        std::strncpy(options_.media.size_name, name.c_str(), sizeof options_.media.size_name - 1);
        options_.media.size_width = width;
        options_.media.size_length = length;
    }
    void Media(const PaperMedia& paper) {
        Media(paper.pwgName, paper.widthTenthsMm * 10, paper.lengthTenthsMm * 10);
    }
    void Vendor(const std::string& name, const std::string& value) {
        options_.num_vendor =
            cupsAddOption(name.c_str(), value.c_str(), options_.num_vendor, &options_.vendor);
    }

  private:
    pappl_pr_options_t options_;
};

bool AmongChoices(const VendorOption& option) {
    switch (option.kind) {
        case VendorOption::Keyword:
            for (const auto& keyword : option.keywords)
                if (keyword == option.defaultValue) return true;
            return false;
        case VendorOption::Range: {
            const int value = std::stoi(option.defaultValue);
            return value >= option.low && value <= option.high;
        }
        case VendorOption::Boolean:
            return option.defaultValue == "true" || option.defaultValue == "false";
    }
    return false;
}

// The job is refused, or its record is on the paper asked for.
void Take(World& world, int model, Options& options) {
    const auto& papers = world.papers[model];
    luma::host::PrintOptions choices;
    try {
        choices = luma::app::ChoicesFromIpp(nullptr, options.get(), papers);
    } catch (const luma::Error& e) {
        RequireRefusal(e);
        return;
    }
    const PaperMedia* paper =
        luma::app::FindPaper(papers, options.get().media.size_name, options.get().media.size_width,
                             options.get().media.size_length);
    Require(paper && choices.paper == paper->name);
    luma::host::DriverDevMode record;
    try {
        record = luma::host::FormJobRecord(world.lumaui, world.printers[model], choices);
    } catch (const luma::Error& e) {
        RequireRefusal(e);
        return;
    }
    Require(record.dmPrivate.paperCode == paper->code);
    Require(record.dmPublic.dmCopies >= 1);
}

// What the app offers for a stored record: defaults among their choices, and
// a job that asks for them all is taken.
void Offer(World& world, int model, std::span<const std::uint8_t> stored, Options& options) {
    std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    if (bytes.size() >= sizeof(DEVMODEW)) {
        // A caller's record holds the bytes its header claims, as a record file is read.
        const auto* header = reinterpret_cast<const DEVMODEW*>(bytes.data());
        bytes.resize(std::max<std::size_t>(bytes.size(),
                                           std::size_t{header->dmSize} + header->dmDriverExtra));
    }
    auto record = bytes.size() >= sizeof(DEVMODEW)
                      ? world.lumaui.FormRecord(world.printers[model],
                                                reinterpret_cast<const DEVMODEW*>(bytes.data()))
                      : world.defaults[model];
    if (!record) return;
    const auto offered = luma::app::VendorOptionsFor(*record);
    ipp_t* attributes = ippNew();
    luma::app::AddVendorAttributes(attributes, offered);
    ippDelete(attributes);
    for (const VendorOption& option : offered) {
        Require(AmongChoices(option));
        options.Vendor(option.name, option.defaultValue);
    }
    // The media default is the record's paper; the other defaults go with it.
    const auto& papers = world.papers[model];
    const auto paper = std::find_if(papers.begin(), papers.end(), [&](const PaperMedia& p) {
        return p.code == record->dmPrivate.paperCode;
    });
    Require(paper != papers.end());
    options.Media(*paper);
    try {
        const auto choices = luma::app::ChoicesFromIpp(nullptr, options.get(), world.papers[model]);
        luma::host::FormJobRecord(world.lumaui, world.printers[model], choices);
    } catch (const luma::Error&) {
        __builtin_trap();  // the app's own defaults are refused
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 3) return 0;
    const int model = data[0] & 1;
    Options options;
    auto& o = options.get();
    o.copies = static_cast<int>(data[1]) - 16;
    const auto& papers = world.papers[model];
    if (data[2] < papers.size()) options.Media(papers[data[2]]);
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    if (data[0] & 2) {
        Offer(world, model, rest, options);
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string name(line.substr(0, equals)), value(line.substr(equals + 1));
        if (name == "media") {
            // "NAME WIDTH LENGTH", sizes in hundredths of a millimetre
            const std::size_t space = value.find(' ');
            char* next = nullptr;
            const long width =
                space == std::string::npos ? 0 : std::strtol(value.c_str() + space + 1, &next, 10);
            const long length = next ? std::strtol(next, nullptr, 10) : 0;
            options.Media(value.substr(0, space), static_cast<int>(width),
                          static_cast<int>(length));
        } else {
            options.Vendor(name, value);
        }
    }
    Take(world, model, options);
    return 0;
}
