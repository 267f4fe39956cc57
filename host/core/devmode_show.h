// A settings record shown field by field: a readable table, or JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace luma::host {

// `bytes` holds at least the 220-byte public header; the private part is
// shown when all 2368 bytes are there.
std::string FormatDevmodeTable(std::span<const std::uint8_t> bytes);
nlohmann::ordered_json DevmodeToJson(std::span<const std::uint8_t> bytes);

}  // namespace luma::host
