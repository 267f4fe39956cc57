/*
 * Loads the printer-interface library, looks up its four entry points once, and wraps each in a
 * method that builds the C structures the export expects. The constructor either finds all four or
 * throws, so the methods call the stored pointers without checking them. Those pointers are valid
 * only while module_ stays loaded, that is, until the destructor. Papers is built on Capability,
 * the other methods each on an export of their own.
 */
#include "host/core/lumaui_client.h"

#include <cstring>

#include "error/error.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

constexpr char16_t kLibrary[] = u"lumaui.so";
// The largest output any capability writes: 64-character names for each paper.
constexpr std::size_t kCapabilityRoom = 64 * 1024;

// F must match the export's real signature: the cast hides any mismatch from the compiler, and
// GetProcAddress finds the function by name alone.
template <typename F>
F Entry(HMODULE module, const char* name) {
    auto entry = reinterpret_cast<F>(GetProcAddress(module, name));
    if (!entry)
        throw Error::System(std::string("lumaui.so has no entry point ") + name +
                            "; rebuild the project");
    return entry;
}

}  // namespace

LumauiClient::LumauiClient() {
    module_ = LoadLibraryW(kLibrary);
    if (!module_)
        throw Error::System("cannot load lumaui.so beside the program (error " +
                            std::to_string(GetLastError()) + "); build the project first");
    documentSheets_ = Entry<DrvDocumentPropertySheetsProc>(module_, "DrvDocumentPropertySheets");
    capabilities_ = Entry<DrvDeviceCapabilitiesProc>(module_, "DrvDeviceCapabilities");
    convert_ = Entry<DrvConvertDevModeProc>(module_, "DrvConvertDevMode");
    queryPrint_ = Entry<DevQueryPrintExProc>(module_, "DevQueryPrintEx");
}

LumauiClient::~LumauiClient() {
    if (module_) FreeLibrary(module_);
}

std::optional<DriverDevMode> LumauiClient::FormRecord(HANDLE printer, const DEVMODEW* in) const {
    DriverDevMode out;
    std::memset(&out, 0, sizeof out);
    // The fields are filled by position, so their order must follow the structure. The result
    // lands in the public part at the start of `out`, while the size covers the whole record,
    // leaving room for the driver's private part.
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER),
                                  0,
                                  printer,
                                  nullptr,
                                  const_cast<DEVMODEW*>(in),
                                  &out.dmPublic,
                                  sizeof out,
                                  DM_COPY};
    if (documentSheets_(nullptr, reinterpret_cast<LPARAM>(&header)) != 1) return std::nullopt;
    return out;
}

std::optional<DriverDevMode> LumauiClient::Convert(const std::u16string& printerName,
                                                   const DEVMODEW& in) const {
    DriverDevMode out;
    std::memset(&out, 0, sizeof out);
    LONG size = sizeof out;
    // The export takes a writable name, so it gets a copy instead of the caller's const string.
    std::u16string name = printerName;
    if (!convert_(name.data(), const_cast<DEVMODEW*>(&in), &out.dmPublic, &size, CDM_CONVERT))
        return std::nullopt;
    return out;
}

std::optional<std::u16string> LumauiClient::RefusalOf(HANDLE printer,
                                                      const DEVMODEW* record) const {
    std::vector<WCHAR> text(64, u'\0');
    DEVQUERYPRINT_INFO info{
        sizeof(DEVQUERYPRINT_INFO),      1, printer, const_cast<DEVMODEW*>(record), text.data(),
        static_cast<DWORD>(text.size()), 0};
    if (queryPrint_(&info)) return std::nullopt;
    // The first call offers 64 characters. If the message needs more, say 100, the buffer grows to
    // the size asked for and the same record is queried again; the first answer already settled
    // that it is refused.
    if (info.cchNeeded > text.size()) {
        text.assign(info.cchNeeded, u'\0');
        info.pszErrorStr = text.data();
        info.cchErrorStr = static_cast<DWORD>(text.size());
        queryPrint_(&info);
    }
    // Reads up to the first zero. A refusal that leaves no message comes back as an empty string,
    // which is still a refusal, unlike nullopt.
    return std::u16string(text.data());
}

DWORD LumauiClient::Capability(HANDLE printer, WORD capability, const DEVMODEW* record,
                               std::vector<std::uint8_t>* output) const {
    if (!output)
        return capabilities_(printer, nullptr, capability, nullptr, const_cast<DEVMODEW*>(record));
    // The buffer keeps its full size whatever the driver writes, so the caller must take the
    // number of entries from the returned count, not from the vector's length.
    output->assign(kCapabilityRoom, 0);
    return capabilities_(printer, nullptr, capability, output->data(),
                         const_cast<DEVMODEW*>(record));
}

std::vector<LumauiClient::Paper> LumauiClient::Papers(HANDLE printer) const {
    std::vector<std::uint8_t> codes, names;
    DWORD count = Capability(printer, DC_PAPERS, nullptr, &codes);
    // A name belongs to a code only by its index, so two lists of different length cannot be
    // paired and give no papers.
    if (count == GDI_ERROR || Capability(printer, DC_PAPERNAMES, nullptr, &names) != count)
        return {};
    std::vector<Paper> papers;
    for (DWORD i = 0; i < count; ++i) {
        SHORT code = 0;
        std::memcpy(&code, codes.data() + 2 * i, 2);
        std::u16string slot(CCHPAPERNAME, u'\0');
        // Names lie in fixed slots of 64 two-byte characters: paper 3 has its code at byte 6 and
        // its name at byte 384. A name that fills its slot has no terminator there; the string's
        // own ends it.
        std::memcpy(slot.data(), names.data() + i * CCHPAPERNAME * 2, CCHPAPERNAME * 2);
        papers.push_back({code, std::u16string(slot.c_str())});
    }
    return papers;
}

}  // namespace luma::host
