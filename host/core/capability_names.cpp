/*
 * Translates capability numbers to names and back by searching one table from the top. Text that
 * is wholly a decimal number is taken as the number itself; other text is brought to the table's
 * spelling, upper case with a DC_ prefix, and compared. The two directions differ on unknown
 * values: an unknown name gives nothing, while an unknown number still gets a printable text.
 */
#include "host/core/capability_names.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "platform/printer_ui.h"

namespace luma::host {
namespace {

// The size must equal the number of rows. Too many rows do not compile, but too few leave null
// names at the end, which both searches would use as strings.
constexpr std::array<std::pair<WORD, const char*>, 35> kNames{{
    {DC_FIELDS, "DC_FIELDS"},
    {DC_PAPERS, "DC_PAPERS"},
    {DC_PAPERSIZE, "DC_PAPERSIZE"},
    {DC_MINEXTENT, "DC_MINEXTENT"},
    {DC_MAXEXTENT, "DC_MAXEXTENT"},
    {DC_BINS, "DC_BINS"},
    {DC_DUPLEX, "DC_DUPLEX"},
    {DC_SIZE, "DC_SIZE"},
    {DC_EXTRA, "DC_EXTRA"},
    {DC_VERSION, "DC_VERSION"},
    {DC_DRIVER, "DC_DRIVER"},
    {DC_BINNAMES, "DC_BINNAMES"},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS"},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES"},
    {DC_TRUETYPE, "DC_TRUETYPE"},
    {DC_PAPERNAMES, "DC_PAPERNAMES"},
    {DC_ORIENTATION, "DC_ORIENTATION"},
    {DC_COPIES, "DC_COPIES"},
    {DC_BINADJUST, "DC_BINADJUST"},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT"},
    {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED"},
    {DC_COLLATE, "DC_COLLATE"},
    {DC_MANUFACTURER, "DC_MANUFACTURER"},
    {DC_MODEL, "DC_MODEL"},
    {DC_PERSONALITY, "DC_PERSONALITY"},
    {DC_PRINTRATE, "DC_PRINTRATE"},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT"},
    {DC_PRINTERMEM, "DC_PRINTERMEM"},
    {DC_MEDIAREADY, "DC_MEDIAREADY"},
    {DC_STAPLE, "DC_STAPLE"},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM"},
    {DC_COLORDEVICE, "DC_COLORDEVICE"},
    {DC_NUP, "DC_NUP"},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES"},
    {DC_MEDIATYPES, "DC_MEDIATYPES"},
}};

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 0x7F can have.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<WORD> CapabilityByName(const std::string& text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "2x" goes on as the name DC_2X and finds nothing.
    if (ec == std::errc{} && end == text.data() + text.size() && !text.empty()) {
        // Checked before the cast, which would otherwise turn 65538 into 2. Numbers in range pass
        // even without a name in the table.
        if (value > 0xFFFF) return std::nullopt;
        return static_cast<WORD>(value);
    }
    std::string wanted = Upper(text);
    if (wanted.rfind("DC_", 0) != 0) wanted = "DC_" + wanted;
    for (const auto& [number, name] : kNames)
        if (wanted == name) return number;
    return std::nullopt;
}

std::string CapabilityName(WORD capability) {
    for (const auto& [number, name] : kNames)
        if (number == capability) return name;
    return "capability " + std::to_string(capability);
}

}  // namespace luma::host
