/*
 * Turns a job's options into the settings record it prints with. FormJobRecord takes a starting
 * record, writes paper, orientation and copies into its public part, has the driver check it and
 * then merge it, so that the private part describes the chosen paper. The Apply functions that
 * depend on paper or model work on that merged record, and a second merge and check give the
 * result. Text that cannot be read, or a choice the paper or model lacks, ends the work with a
 * thrown Error.
 */
#include "host/core/print_options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "color/color_adjust.h"
#include "error/error.h"
#include "host/core/record_file.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "settings/cut_tables.h"

namespace luma::host {
namespace {

// Folds A to Z only. Other bytes pass through untouched, so the multi-byte characters of UTF-8
// text stay whole.
std::string Lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The whole text has to be the number: "12x", " 12", "+12", empty text and a value too large for
// int all give nullopt. A minus sign is accepted, so callers check the range themselves.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "102.5" -> 1025 tenths of a millimetre; one decimal at most.
std::optional<int> Tenths(const std::string& text) {
    // Without a point, substr takes the whole text and the fraction counts as 0, so "102" gives
    // 1020, and "102." gives the same. ".5" gives 5, while "102.55" is refused for its second
    // decimal and empty text for having no digits.
    auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (fraction.empty()) fraction.assign(1, '0');
    if (fraction.size() != 1 || (whole.empty() && point == std::string::npos)) return std::nullopt;
    auto w = whole.empty() ? std::optional<int>(0) : WholeNumber(whole);
    auto f = WholeNumber(fraction);
    // The limit of 3000 mm keeps the largest result at 30009, which still fits the SHORT that
    // ApplyCut stores it in.
    if (!w || !f || *w < 0 || *w > 3000) return std::nullopt;
    return *w * 10 + *f;
}

std::string PaperList(const std::vector<LumauiClient::Paper>& papers) {
    std::string list;
    for (const auto& p : papers) list += (list.empty() ? "" : ", ") + luma::ToUtf8(p.name);
    return list;
}

void ApplyPaper(DriverDevMode& record, const std::vector<LumauiClient::Paper>& papers,
                const std::string& name) {
    auto it = std::find_if(papers.begin(), papers.end(), [&](const auto& p) {
        return Lower(luma::ToUtf8(p.name)) == Lower(name);
    });
    if (it == papers.end())
        throw Error::Usage("unknown paper \"" + name + "\" (papers: " + PaperList(papers) + ")");
    // Only the public part changes here. The private paperCode keeps its old value until the
    // driver merges the record, and FormJobRecord compares the two to see whether the paper
    // changed.
    record.dmPublic.dmPaperSize = it->code;
    record.dmPublic.dmFields |= DM_PAPERSIZE;
}

void ApplySharpness(DriverDevMode& record, const std::string& text) {
    auto& p = record.dmPrivate;
    const std::string choice = Lower(text);
    // The named choices are stored as 0, 1 and 2 with coefficient and offset cleared, so that no
    // values of an earlier user definition stay behind. Sharpness 3 marks a user definition:
    // "12:4" is stored as 3 with coefficient 12 and offset 4.
    if (choice == "soft" || choice == "normal" || choice == "hard") {
        p.sharpness = choice == "soft" ? 0 : choice == "normal" ? 1 : 2;
        p.sharpnessCoefficient = 0;
        p.sharpnessOffset = 0;
        return;
    }
    auto colon = choice.find(':');
    auto coefficient =
        colon == std::string::npos ? std::nullopt : WholeNumber(choice.substr(0, colon));
    auto offset = colon == std::string::npos ? std::nullopt : WholeNumber(choice.substr(colon + 1));
    if (!coefficient || !offset)
        throw Error::Usage(
            "--sharpness is soft, normal, hard or COEFFICIENT:OFFSET (user definition), not \"" +
            text + "\"");
    if (*coefficient < 0 || *coefficient > 31)
        throw Error::Usage("the sharpness coefficient is 0 to 31");
    if (*offset < 0 || *offset > 15) throw Error::Usage("the sharpness offset is 0 to 15");
    p.sharpness = 3;
    p.sharpnessCoefficient = static_cast<SHORT>(*coefficient);
    p.sharpnessOffset = static_cast<SHORT>(*offset);
}

void ApplyDensity(DriverDevMode& record, const std::string& text) {
    const std::string choice = Lower(text);
    // A density of -1 in the record marks a model without this choice; it has to be tested before
    // the field is overwritten, or the mark would be lost.
    if (record.dmPrivate.density == -1) throw Error::Usage("this printer offers no density choice");
    if (choice == "high-contrast")
        record.dmPrivate.density = 0;
    else if (choice == "photo")
        record.dmPrivate.density = 1;
    else
        throw Error::Usage("--density is high-contrast or photo, not \"" + text + "\"");
}

void ApplyCut(DriverDevMode& record, const std::vector<LumauiClient::Paper>& papers,
              const std::string& text) {
    auto& p = record.dmPrivate;
    // The paper comes from the private paperCode, so the record must already have been merged by
    // the driver. The cut tables take the paper's place in the driver's list, not its code; -1
    // stands for a code the list does not hold.
    auto it = std::find_if(papers.begin(), papers.end(),
                           [&](const auto& paper) { return paper.code == p.paperCode; });
    const int paperIndex = it == papers.end() ? -1 : static_cast<int>(it - papers.begin());
    const std::string paperName =
        it == papers.end() ? "this paper" : "paper \"" + luma::ToUtf8(it->name) + "\"";
    const std::string choice = Lower(text);
    std::optional<luma::settings::CutDivision> division;
    SHORT selection = 0;
    // multiCutSelection tells the kinds of division apart: 0 for none, 1 for two preset parts, 2
    // for three, and a negative count for custom widths. "102.0,60.0" becomes the widths 1020, 600
    // and 0 with a selection of -2.
    if (choice == "none") {
        division = luma::settings::CutDivision{0, {0, 0, 0}};
    } else if (choice == "2" || choice == "3") {
        selection = static_cast<SHORT>(choice == "2" ? 1 : 2);
        division = luma::settings::PresetDivision(paperIndex, p.presetCutCount, selection);
        if (!division)
            throw Error::Usage(
                paperName + " offers no preset cut \"" + choice + " parts\"" +
                (p.customCutLimit > 0 ? " (give part widths in millimetres instead)" : ""));
    } else {
        std::vector<std::string> parts;
        std::stringstream list(choice);
        // getline yields no empty part after a last comma, so "102.0," counts as one width. An
        // empty part before a comma is kept and then refused by Tenths.
        for (std::string part; std::getline(list, part, ',');) parts.push_back(part);
        std::array<SHORT, 3> widths{0, 0, 0};
        if (parts.empty() || parts.size() > 3)
            throw Error::Usage(
                "--cut is none, 2, 3, or one to three part widths in millimetres such as "
                "102.0,60.0");
        for (std::size_t i = 0; i < parts.size(); ++i) {
            auto tenths = Tenths(parts[i]);
            if (!tenths)
                throw Error::Usage("\"" + parts[i] +
                                   "\" is not a width in millimetres (one decimal)");
            widths[i] = static_cast<SHORT>(*tenths);
        }
        int cuts = static_cast<int>(parts.size());
        if (p.customCutLimit < cuts)
            throw Error::Usage(paperName + " can be cut " + std::to_string(p.customCutLimit) +
                               " time(s) at most");
        // CustomDivision reports through this index which width did not fit, and the message
        // quotes that part as it was typed.
        int failed = 0;
        division =
            luma::settings::CustomDivision(paperIndex, p.customCutLimit, widths, cuts, &failed);
        if (!division)
            throw Error::Usage("part width " + parts[failed] + " mm does not fit " + paperName +
                               " (each part is at least 25.0 mm and all must fit the paper)");
        selection = static_cast<SHORT>(-cuts);
    }
    p.cutCount = division->cutCount;
    p.cutPosition1 = division->positions[0];
    p.cutPosition2 = division->positions[1];
    p.cutPosition3 = division->positions[2];
    p.multiCutSelection = selection;
    // A divided print always gets its margin cut, as the Options page does it.
    if (selection != 0 && p.marginCut != -1) p.marginCut = 1;
}

// An unset option leaves the record's value alone, and a marginCut of -1 stays -1, since it marks
// a model that does not offer the cut.
void ApplyVendorChoices(DriverDevMode& record, const PrintOptions& options) {
    auto& p = record.dmPrivate;
    if (options.marginCut && p.marginCut != -1) p.marginCut = *options.marginCut ? 1 : 0;
    if (options.printingMode) p.printingMode = *options.printingMode;
    if (options.colorAdjustment) {
        luma::color::ColorAdjust adjust;
        // The adjustment is copied out of the record's raw bytes and back, so they are never
        // accessed through a pointer of another type. Only the on/off flag changes; the remaining
        // adjustment values are kept.
        std::memcpy(&adjust, p.colorAdjust, sizeof adjust);
        adjust.adjust = *options.colorAdjustment ? 1 : 0;
        std::memcpy(p.colorAdjust, &adjust, sizeof adjust);
    }
}

// A record file is taken as it stands and replaces the driver's defaults altogether. Nothing is
// checked here; FormJobRecord does that once the options are written in.
DriverDevMode StartingRecord(const LumauiClient& lumaui, HANDLE printer,
                             const std::string& devmodeFile) {
    DriverDevMode record;
    std::memset(&record, 0, sizeof record);
    if (!devmodeFile.empty()) {
        RecordFile file(devmodeFile);
        std::memcpy(&record, file.Record(), sizeof record);
        return record;
    }
    auto defaults = lumaui.FormRecord(printer, nullptr);
    if (!defaults) throw Error::Refused("the driver cannot form this printer's default settings");
    return *defaults;
}

void Check(const LumauiClient& lumaui, HANDLE printer, const DriverDevMode& record) {
    RequirePrintable(lumaui, printer, &record.dmPublic);
}

}  // namespace

std::optional<bool> StoredLandscape(HANDLE printer) {
    DWORD needed = 0;
    // The first call passes no buffer and only asks for the size. The second fills the buffer, and
    // pDevMode points into that same buffer, so it can be read only while the buffer lives.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return std::nullopt;
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    // dmOrientation means something only when its bit in dmFields is set; without it the field's
    // value is not a stored preference.
    if (!stored || !(stored->dmFields & DM_ORIENTATION)) return std::nullopt;
    return stored->dmOrientation == DMORIENT_LANDSCAPE;
}

void RequirePrintable(const LumauiClient& lumaui, HANDLE printer, const DEVMODEW* record,
                      const std::string& source) {
    // RefusalOf returns a text only when the driver refuses, so an empty result lets the record
    // pass.
    if (auto refusal = lumaui.RefusalOf(printer, record))
        throw Error::Refused(source + "the driver refuses the settings: " + luma::ToUtf8(*refusal));
}

DriverDevMode FormJobRecord(const LumauiClient& lumaui, HANDLE printer,
                            const PrintOptions& options) {
    DriverDevMode record = StartingRecord(lumaui, printer, options.devmodeFile);
    const auto papers = lumaui.Papers(printer);
    if (!options.paper.empty()) ApplyPaper(record, papers, options.paper);
    // With both flags set landscape wins; with neither the starting record's orientation stays.
    if (options.landscape || options.portrait) {
        record.dmPublic.dmOrientation = options.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        record.dmPublic.dmFields |= DM_ORIENTATION;
    }
    if (options.copies) {
        // Clamping comes before the narrowing cast: 70000 copies become 32767 instead of wrapping
        // round to 4464, and the driver's check then judges the number.
        record.dmPublic.dmCopies = static_cast<SHORT>(std::clamp(*options.copies, -32768, 32767));
        record.dmPublic.dmFields |= DM_COPIES;
    }
    // The application's record as it asks to print it: the driver checks it
    // before anything is merged away.
    Check(lumaui, printer, record);
    auto merged = lumaui.FormRecord(printer, &record.dmPublic);
    if (!merged) throw Error::Refused("the driver cannot form the job's settings");
    // A new paper starts without a division, as on the Paper page.
    if (merged->dmPrivate.paperCode != record.dmPrivate.paperCode && options.cut.empty() &&
        !options.paper.empty()) {
        // Reached only when a named paper really changed the code and no cut was asked for. With a
        // cut option ApplyCut overwrites all five of these fields anyway, and naming the paper
        // already in the record keeps its division.
        auto& p = merged->dmPrivate;
        p.cutCount = p.cutPosition1 = p.cutPosition2 = p.cutPosition3 = p.multiCutSelection = 0;
    }
    // Options that depend on the paper now in the record.
    if (options.continuous) merged->dmPrivate.continuousPrint = 1;
    if (!options.sharpness.empty()) ApplySharpness(*merged, options.sharpness);
    if (!options.density.empty()) ApplyDensity(*merged, options.density);
    if (!options.cut.empty()) ApplyCut(*merged, papers, options.cut);
    ApplyVendorChoices(*merged, options);
    // The choices written since the first merge have not been seen by the driver yet, so it merges
    // once more, and the check is repeated on the very record that is returned.
    auto job = lumaui.FormRecord(printer, &merged->dmPublic);
    if (!job) throw Error::Refused("the driver cannot form the job's settings");
    Check(lumaui, printer, *job);
    return *job;
}

}  // namespace luma::host
