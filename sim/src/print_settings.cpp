/*
 * Translates stored parameter pages into print settings, and settings into JSON. ReadPages changes
 * a setting only when its field has been received, so earlier values survive otherwise; the cut
 * list is the exception and is rebuilt on each call. ToJson writes null for optional settings
 * without a value.
 */
#include "sim/print_settings.h"

namespace luma::sim {

const char* ModelName(PrinterModel model) { return model == PrinterModel::Scsi ? "scsi" : "lpt"; }

std::string DescribeLookupTable(const std::vector<std::uint8_t>& table) {
    if (table.empty()) return "none";
    // Identity needs exactly 256 entries, while a zero table may have any length above none.
    bool identity = table.size() == 256;
    bool zero = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] != static_cast<std::uint8_t>(i)) identity = false;
        if (table[i] != 0) zero = false;
    }
    if (identity) return "identity";
    if (zero) return "zero";
    return "custom";
}

void ReadPages(const ParameterPages& pages, PrintSettings& s) {
    if (auto copies = pages.Field8(kPagePrintOptions, field::kCopies)) {
        s.copies = *copies;
        // 0xFF sets the flag and also leaves copies at 255, so readers must test the flag first.
        s.continuousPrint = *copies == 0xFF;
    }
    // The high byte is ignored: 0x0001 and 0x8001 both turn the sheet.
    if (auto turn = pages.Field16(kPagePrintOptions, field::kTurn))
        s.quarterTurn = (*turn & 0xFF) == 1;
    s.cuts.clear();
    for (std::uint8_t offset : {field::kCut1, field::kCut2, field::kCut3}) {
        auto cut = pages.Field16(kPagePrintOptions, offset);
        // The top bit switches a cut on and the other 15 hold its value: 0x8258 is stored as 600,
        // while 0x0258 is left out.
        if (cut && (*cut & 0x8000) != 0)
            s.cuts.push_back(static_cast<std::uint16_t>(*cut & 0x7FFF));
    }
    if (auto margin = pages.Field8(kPagePrintOptions, field::kMarginCut)) s.marginCut = *margin;
    // 0x8001 is folded to 1; other values pass unchanged, so 0x8002 appears as 32770.
    if (auto mode = pages.Field16(kPagePrintOptions, field::kPrintingMode)) {
        if (*mode == 0x0000)
            s.printingMode = 0;
        else if (*mode == 0x8001)
            s.printingMode = 1;
        else
            s.printingMode = *mode;
    }
    if (auto sharpness = pages.Field8(kPageImageQuality, field::kSharpness))
        s.sharpness = *sharpness;
    if (auto density = pages.Field8(kPageImageQuality, field::kDensity)) s.density = *density;
}

nlohmann::json ToJson(const PrintSettings& s) {
    auto optional = [](const std::optional<int>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    nlohmann::json tables = nlohmann::json::array();
    for (const auto& table : s.lookupTables) tables.push_back(DescribeLookupTable(table));
    return nlohmann::json{
        {"model", ModelName(s.model)},
        {"headDots", s.headDots},
        {"feedDots", s.feedDots},
        {"copies", s.copies},
        {"continuousPrint", s.continuousPrint},
        {"quarterTurn", s.quarterTurn},
        {"cuts", s.cuts},
        {"marginCut", optional(s.marginCut)},
        {"printingMode", optional(s.printingMode)},
        {"sharpness", optional(s.sharpness)},
        {"sharpnessCoefficient", optional(s.sharpnessCoefficient)},
        {"sharpnessOffset", optional(s.sharpnessOffset)},
        {"density", optional(s.density)},
        {"lookupTables", tables},
        {"monochrome", s.monochrome},
    };
}

}  // namespace luma::sim
