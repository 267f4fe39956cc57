// What the printer was told for one print, as it lands in a sheet's side file.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/parameter_pages.h"

namespace luma::sim {

enum class PrinterModel { Scsi, Lpt };

const char* ModelName(PrinterModel model);

// Three 256-entry tables; a table nobody sent stays empty.
using LookupTables = std::array<std::vector<std::uint8_t>, 3>;

// "identity", "zero", "custom" or "none" for a table.
std::string DescribeLookupTable(const std::vector<std::uint8_t>& table);

struct PrintSettings {
    PrinterModel model = PrinterModel::Scsi;
    std::uint16_t headDots = 0;
    std::uint16_t feedDots = 0;
    int copies = 1;  // the copy byte; 0xFF when continuous
    bool continuousPrint = false;
    bool quarterTurn = false;         // LPT/USB: the printer turned the image itself
    std::vector<std::uint16_t> cuts;  // positions of the cuts that are set
    std::optional<int> marginCut;     // empty when not sent
    std::optional<int> printingMode;  // 0, 1, or the raw field for other values
    std::optional<int> sharpness;
    std::optional<int> density;
    std::optional<int> sharpnessCoefficient;  // only with a sharpness block
    std::optional<int> sharpnessOffset;
    LookupTables lookupTables;
    bool monochrome = false;
};

// Fills everything the parameter pages carry.
void ReadPages(const ParameterPages& pages, PrintSettings& settings);

nlohmann::json ToJson(const PrintSettings& settings);

}  // namespace luma::sim
