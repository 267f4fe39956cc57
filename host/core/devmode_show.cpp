/*
 * Turns the raw bytes of a settings record into a text table for a person or into a JSON object.
 * Both entry points walk the field list from DevmodeFields(), skip what the given bytes do not
 * hold, and choose a rendering by the field's kind. The table adds meanings, flag names and curve
 * summaries, while the JSON carries plain numbers and full curve arrays. The helpers read at fixed
 * offsets with no bounds check of their own, so the Present() test has to come before them.
 */
#include "host/core/devmode_show.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/core/devmode_fields.h"
#include "settings/driver_devmode.h"
#include "settings/paper_names.h"

namespace luma::host {
namespace {

using luma::settings::kRecordSize;

// One stored curve is 4 bytes of kind, single point and count, then 256 inputs and 256 outputs: 4
// + 256 + 256 = 516. The offsets 4 and 260 in ReadCurve follow from the same layout, so they
// change together.
constexpr std::size_t kCurveSize = 516;
// Indexed by a curve's position in the set, so the order must match the stored order.
constexpr const char* kCurveNames[4] = {"Red", "Green", "Blue", "All"};
constexpr const char* kChannelNames[3] = {"red", "green", "blue"};

// A public field is shown once its last byte lies inside the record. A private one also needs the
// whole record: with 1000 bytes, a private field at offset 300 is left out although its own bytes
// are there.
bool Present(const DevmodeField& field, std::size_t size) {
    return field.offset + field.size <= size && (!field.privatePart || size >= kRecordSize);
}

// `digits` is a minimum that does not count the prefix: Hex(5, 8) gives 0x00000005, and a longer
// value is never cut.
std::string Hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

// Joins the names of the set bits with bars: 0x10003 gives ORIENTATION|PAPERSIZE|0x10000. Zero
// gives an empty string.
std::string FieldFlags(std::uint32_t fields) {
    static const std::pair<std::uint32_t, const char*> kNames[] = {
        {0x1, "ORIENTATION"}, {0x2, "PAPERSIZE"}, {0x4, "PAPERLENGTH"},     {0x8, "PAPERWIDTH"},
        {0x10, "SCALE"},      {0x100, "COPIES"},  {0x200, "DEFAULTSOURCE"}, {0x400, "PRINTQUALITY"},
        {0x800, "COLOR"},     {0x1000, "DUPLEX"}, {0x2000, "YRESOLUTION"},  {0x4000, "TTOPTION"},
        {0x8000, "COLLATE"}};
    std::string names;
    // Starts with all bits and loses each one that gets a name, so bits unknown to the table still
    // appear, as one hex number at the end.
    std::uint32_t rest = fields;
    for (const auto& [bit, name] : kNames)
        if (fields & bit) {
            names += names.empty() ? "" : "|";
            names += name;
            rest &= ~bit;
        }
    if (rest) names.append(names.empty() ? "" : "|").append(Hex(rest, 0));
    return names;
}

// What a value means, where the driver gives it one.
std::string Meaning(const std::string& name, long value) {
    // An empty result tells the caller to show the bare number. Entries for -1 can match only
    // signed fields, since a Byte field arrives here as 0 to 255.
    auto pick = [&](std::initializer_list<std::pair<long, const char*>> table) -> std::string {
        for (const auto& [v, text] : table)
            if (v == value) return text;
        return "";
    };
    if (name == "dmOrientation") return pick({{1, "portrait"}, {2, "landscape"}});
    if (name == "dmPaperSize" || name == "paperCode") {
        const char* paper = luma::settings::PaperNameOf(value);
        return paper ? paper : "";
    }
    if (name == "dmColor") return pick({{1, "monochrome"}, {2, "colour"}});
    if (name == "dmTTOption") return pick({{1, "bitmap"}});
    if (name == "dmPaperLength" || name == "dmPaperWidth" || name == "cutPosition1" ||
        name == "cutPosition2" || name == "cutPosition3")
        return "tenths of a millimetre";
    if (name == "dmPrintQuality" || name == "dmYResolution") return "dots per inch";
    if (name == "modelNumber") return pick({{1, "SCSI model"}, {2, "LPT/USB model"}});
    if (name == "marginCut" || name == "continuousPrint")
        return pick({{1, "on"}, {0, "off"}, {-1, "not offered"}});
    if (name == "sharpness")
        return pick({{0, "Soft"}, {1, "Normal"}, {2, "Hard"}, {3, "User definition"}});
    if (name == "density") return pick({{0, "High Contrast"}, {1, "Photo"}, {-1, "not offered"}});
    if (name == "printingMode") return pick({{0, "Normal"}, {1, "ID"}});
    if (name == "commandSet")
        return pick(
            {{0, "SCSI command set"}, {1, "64-byte blocks"}, {2, "64-byte blocks with offset"}});
    if (name == "printMethod")
        return pick({{0, "colour sublimation"}, {1, "monochrome thermal"}, {-1, "not offered"}});
    if (name == "methodOption") return pick({{-1, "not offered"}});
    if (name == "portraitTurned" || name == "halfTurn") return pick({{0, "no"}, {1, "yes"}});
    if (name == "multiCutSelection") {
        // A negative value carries the number of cuts with its sign turned, so -4 reads "custom, 4
        // cuts". The table below covers only 0 to 2.
        if (value < 0) return "custom, " + std::to_string(-value) + " cuts";
        return pick({{0, "no cut"}, {1, "2 parts"}, {2, "3 parts"}});
    }
    if (name == "physicalOffsetX" || name == "physicalOffsetY") return "millimetres";
    return "";
}

struct Curve {
    int kind, pointInput, pointOutput, count;
    std::vector<int> inputs, outputs;
};

// Needs 516 readable bytes from `offset`. All 256 pairs are copied whatever the count says; the
// count is a single byte, at most 255, so each index below it is valid in both lists.
Curve ReadCurve(std::span<const std::uint8_t> bytes, std::size_t offset) {
    Curve c{bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3], {}, {}};
    for (std::size_t i = 0; i < 256; ++i) {
        c.inputs.push_back(bytes[offset + 4 + i]);
        c.outputs.push_back(bytes[offset + 260 + i]);
    }
    return c;
}

std::string CurveSummary(const Curve& c) {
    std::ostringstream out;
    if (c.kind == 1) {
        // Only exactly these two points pass as the identity; a straight line stored with more
        // points is listed like any other curve.
        if (c.count == 2 && c.inputs[0] == 0 && c.outputs[0] == 0 && c.inputs[1] == 255 &&
            c.outputs[1] == 255) {
            out << "identity (0,0) (255,255)";
        } else {
            out << c.count << " points";
            // Up to 8 points are listed in full, more as the first six and the last: with 10
            // points, indexes 0 to 5 and then 9. With a count of 0, `shown` is 0 as well, so count
            // - 1 is never used as an index.
            const int shown = c.count > 8 ? 6 : c.count;
            for (int i = 0; i < shown; ++i)
                out << " (" << c.inputs[i] << "," << c.outputs[i] << ")";
            if (shown < c.count)
                out << " ... (" << c.inputs[c.count - 1] << "," << c.outputs[c.count - 1] << ")";
        }
        out << "; single point (" << c.pointInput << "," << c.pointOutput << ") unused";
    } else {
        out << "power curve through (" << c.pointInput << "," << c.pointOutput << "); " << c.count
            << " stored points unused";
    }
    return out.str();
}

// The set is 3 bytes and then four curves, which start 3, 519, 1035 and 1551 bytes from `offset`
// and end at 2067. The first line returned is the overall state, followed by one line per curve.
std::vector<std::string> ToneCurveLines(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::vector<std::string> lines;
    const int channel = bytes[offset + 2];
    std::string head = bytes[offset] ? "applied" : "off";
    head += bytes[offset + 1] ? ", each channel through its own curve"
                              : ", all channels through the All curve";
    head += ", last channel ";
    head += channel >= 0 && channel < 3 ? kChannelNames[channel] : std::to_string(channel);
    lines.push_back(head);
    for (std::size_t k = 0; k < 4; ++k)
        lines.push_back(std::string(kCurveNames[k]) + ": " +
                        CurveSummary(ReadCurve(bytes, offset + 3 + k * kCurveSize)));
    return lines;
}

// Reads 22 bytes: four flags, then three triples of signed 16-bit values at 4, 10 and 16. Flags 1
// to 3 belong to gamma, contrast and brightness in that order.
std::vector<std::string> ColorAdjustLines(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto rgb = [&](std::size_t at) {
        return "R " + std::to_string(ReadShort(bytes, at)) + "  G " +
               std::to_string(ReadShort(bytes, at + 2)) + "  B " +
               std::to_string(ReadShort(bytes, at + 4));
    };
    auto yesNo = [&](std::size_t at) { return std::string(bytes[at] ? "same" : "separate"); };
    return {std::string(bytes[offset] ? "applied" : "off"),
            "gamma      " + rgb(offset + 4) + "  (" + yesNo(offset + 1) + ")",
            "contrast   " + rgb(offset + 10) + "  (" + yesNo(offset + 2) + ")",
            "brightness " + rgb(offset + 16) + "  (" + yesNo(offset + 3) + ")"};
}

// Widening to long lets signed and unsigned fields share one path: the bytes FF FF give 65535 as a
// Word and -1 as a Short. Kinds that hold no single number give 0, so callers pick the kind first.
long NumericValue(const DevmodeField& f, std::span<const std::uint8_t> bytes) {
    switch (f.kind) {
        case FieldKind::Word:
            return ReadWord(bytes, f.offset);
        case FieldKind::Short:
            return ReadShort(bytes, f.offset);
        case FieldKind::Dword:
            return static_cast<long>(ReadDword(bytes, f.offset));
        case FieldKind::Byte:
            return bytes[f.offset];
        default:
            return 0;
    }
}

// The driver's own test, on the public header the bytes hold (missing bytes read as zero).
bool OwnHeader(std::span<const std::uint8_t> bytes) {
    // Copying into a local header avoids any demand on the alignment of `bytes`, and leaves
    // whatever follows the public header out of the test.
    DEVMODEW header{};
    std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof header));
    return luma::settings::HasOwnHeader(header);
}

std::string HeaderVerdict(std::span<const std::uint8_t> bytes) {
    return OwnHeader(bytes) ? "the driver's own header" : "not the driver's own header";
}

}  // namespace

std::string FormatDevmodeTable(std::span<const std::uint8_t> bytes) {
    std::ostringstream out;
    out << "settings record, " << bytes.size() << " bytes, " << HeaderVerdict(bytes) << "\n";
    // Holds the fixed columns only. Values go straight to the stream, because a curve summary can
    // be longer than this buffer.
    char line[160];
    std::snprintf(line, sizeof line, "%6s  %-22s %s\n", "offset", "field", "value");
    out << line;
    // Makes the divider appear once, before the first private field, which relies on the list
    // naming the public fields first. If it is still false after the loop, the closing note is
    // printed instead.
    bool privateShown = false;
    for (const DevmodeField& f : DevmodeFields()) {
        if (!Present(f, bytes.size())) continue;
        if (f.privatePart && !privateShown) {
            out << "  -- driver-private part --\n";
            privateShown = true;
        }
        std::string value;
        std::vector<std::string> more;
        switch (f.kind) {
            case FieldKind::Text32:
                value.assign(1, '"').append(ReadText32(bytes, f.offset)).append(1, '"');
                break;
            case FieldKind::Dword:
                // A set of bits says little in decimal, so this one is shown in hex and by name,
                // such as 0x00000003  ORIENTATION|PAPERSIZE.
                if (std::string(f.name) == "dmFields")
                    value = Hex(ReadDword(bytes, f.offset), 8) + "  " +
                            FieldFlags(ReadDword(bytes, f.offset));
                else
                    value = std::to_string(ReadDword(bytes, f.offset));
                break;
            case FieldKind::Word:
                value = std::to_string(ReadWord(bytes, f.offset));
                // Replaces the decimal text, so that 1025 reads as 0x401.
                if (std::string(f.name) == "dmSpecVersion" ||
                    std::string(f.name) == "dmDriverVersion")
                    value = Hex(ReadWord(bytes, f.offset), 3);
                break;
            case FieldKind::Short:
            case FieldKind::Byte: {
                const long v = NumericValue(f, bytes);
                value = std::to_string(v);
                const std::string meaning = Meaning(f.name, v);
                if (!meaning.empty()) value += "  (" + meaning + ")";
                break;
            }
            case FieldKind::Bytes:
                for (std::size_t i = 0; i < f.size; ++i)
                    value.append(i ? " " : "").append(std::to_string(bytes[f.offset + i]));
                break;
            case FieldKind::ToneCurveSet:
                more = ToneCurveLines(bytes, f.offset);
                break;
            case FieldKind::ColorAdjust:
                more = ColorAdjustLines(bytes, f.offset);
                break;
        }
        // The curve and colour kinds fill `more` and leave `value` empty. Their first line moves
        // up beside the field's name and the rest follow indented.
        if (!more.empty()) {
            value = more.front();
            more.erase(more.begin());
        }
        // The indent of 32 below is written out separately, so a change to these column widths
        // must be carried over to it.
        std::snprintf(line, sizeof line, "%6zu  %-22s ", f.offset, f.name);
        out << line << value << "\n";
        for (const std::string& extra : more) out << std::string(32, ' ') << extra << "\n";
    }
    if (!privateShown) out << "  (no driver-private part: the record has fewer than 2368 bytes)\n";
    return out.str();
}

// ordered_json keeps keys in the order they are added, so the object follows the record. A field
// that is not present gets no key at all, rather than a null.
nlohmann::ordered_json DevmodeToJson(std::span<const std::uint8_t> bytes) {
    nlohmann::ordered_json doc;
    doc["size"] = bytes.size();
    doc["ownHeader"] = OwnHeader(bytes);
    for (const DevmodeField& f : DevmodeFields()) {
        if (!Present(f, bytes.size())) continue;
        switch (f.kind) {
            case FieldKind::Text32:
                doc[f.name] = ReadText32(bytes, f.offset);
                break;
            case FieldKind::Word:
            case FieldKind::Short:
            case FieldKind::Dword:
            case FieldKind::Byte:
                // Numbers stay bare here, dmFields and the versions included: no hex, flag names
                // or meanings.
                doc[f.name] = NumericValue(f, bytes);
                break;
            case FieldKind::Bytes: {
                auto list = nlohmann::ordered_json::array();
                for (std::size_t i = 0; i < f.size; ++i) list.push_back(bytes[f.offset + i]);
                doc[f.name] = list;
                break;
            }
            case FieldKind::ToneCurveSet: {
                nlohmann::ordered_json set;
                set["adjust"] = bytes[f.offset];
                set["eachColor"] = bytes[f.offset + 1];
                set["channel"] = bytes[f.offset + 2];
                auto curves = nlohmann::ordered_json::array();
                for (std::size_t k = 0; k < 4; ++k) {
                    // Both arrays hold 256 entries whatever the count is, so a reader needs
                    // `count` to tell which points of a kind 1 curve are in use.
                    const Curve c = ReadCurve(bytes, f.offset + 3 + k * kCurveSize);
                    curves.push_back({{"name", kCurveNames[k]},
                                      {"kind", c.kind},
                                      {"pointInput", c.pointInput},
                                      {"pointOutput", c.pointOutput},
                                      {"count", c.count},
                                      {"inputs", c.inputs},
                                      {"outputs", c.outputs}});
                }
                set["curves"] = curves;
                doc[f.name] = set;
                break;
            }
            case FieldKind::ColorAdjust: {
                // These offsets repeat the layout in ColorAdjustLines; the two must change
                // together.
                auto rgb = [&](std::size_t at) {
                    return nlohmann::ordered_json::array(
                        {ReadShort(bytes, at), ReadShort(bytes, at + 2), ReadShort(bytes, at + 4)});
                };
                doc[f.name] = {
                    {"adjust", bytes[f.offset]},           {"gammaSame", bytes[f.offset + 1]},
                    {"contrastSame", bytes[f.offset + 2]}, {"brightnessSame", bytes[f.offset + 3]},
                    {"gamma", rgb(f.offset + 4)},          {"contrast", rgb(f.offset + 10)},
                    {"brightness", rgb(f.offset + 16)}};
                break;
            }
        }
    }
    return doc;
}

}  // namespace luma::host
