// Sheets as PNG files (8-bit RGB), for the printed output and for tests that
// read a sheet back.
#pragma once

#include <filesystem>
#include <optional>

#include "sim/sheet.h"

namespace luma::sim {

bool WriteSheetPng(const std::filesystem::path& path, const Sheet& sheet);

// Reads an 8-bit RGB PNG of a size the mechanism can print; empty otherwise.
std::optional<Sheet> ReadSheetPng(const std::filesystem::path& path);

}  // namespace luma::sim
