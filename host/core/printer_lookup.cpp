/*
 * Finds a printer from what the user typed and keeps a spooler handle open for as long as its
 * owner lives. ResolvePrinter goes from the strictest reading to the loosest: the default printer
 * for an empty name, then the spooler's own lookup, then a part of a name that fits exactly one
 * printer.
 */
#include "host/core/printer_lookup.h"

#include <algorithm>

#include "error/error.h"
#include "platform/error.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {
namespace {

std::u16string Lower(std::u16string text) {
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

std::string NamesOf(const std::vector<luma::spooler::PrinterRecord>& printers) {
    std::string names;
    for (const auto& p : printers)
        names += (names.empty() ? "\"" : ", \"") + luma::ToUtf8(p.name) + "\"";
    return names.empty() ? "none" : names;
}

}  // namespace

luma::spooler::PrinterRecord ResolvePrinter(const std::string& name) {
    auto& spooler = luma::spooler::Spooler::Instance();
    auto printers = spooler.Printers();
    if (name.empty()) {
        // The stored default is only a name and may outlive its printer, so it is looked up again,
        // with a message of its own when that fails.
        auto fallback = spooler.DefaultPrinter();
        if (!fallback) throw Error::Usage("there is no default printer; name one with --printer");
        if (auto found = spooler.FindPrinter(*fallback)) return *found;
        throw Error::Usage("the default printer \"" + luma::ToUtf8(*fallback) +
                           "\" is gone; name one with --printer");
    }
    std::u16string wanted = luma::ToUtf16(name);
    // The full name is tried before partial ones. With printers "Lab" and "Lab 2", typing "Lab"
    // would otherwise match both and be refused as ambiguous.
    if (auto exact = spooler.FindPrinter(wanted)) return *exact;
    std::vector<luma::spooler::PrinterRecord> partial;
    std::copy_if(printers.begin(), printers.end(), std::back_inserter(partial), [&](const auto& p) {
        return Lower(p.name).find(Lower(wanted)) != std::u16string::npos;
    });
    if (partial.size() == 1) return partial.front();
    if (partial.empty())
        throw Error::Usage("unknown printer \"" + name + "\" (printers: " + NamesOf(printers) +
                           ")");
    throw Error::Usage("\"" + name + "\" names more than one printer (" + NamesOf(partial) + ")");
}

OpenedPrinter::OpenedPrinter(const std::u16string& name) {
    // OpenPrinterW takes a pointer to writable characters, so it is given a copy and not the
    // caller's constant string.
    std::u16string copy = name;
    if (!OpenPrinterW(copy.data(), &handle_, nullptr))
        throw Error::System("cannot open printer \"" + luma::ToUtf8(name) + "\" (error " +
                            std::to_string(GetLastError()) + ")");
}

OpenedPrinter::~OpenedPrinter() {
    if (handle_) ClosePrinter(handle_);
}

}  // namespace luma::host
