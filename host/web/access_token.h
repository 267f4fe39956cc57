// The secret part of the address the browser front end prints: only the
// person who started the sheet knows it, and every request must carry it.
#pragma once

#include <string>
#include <string_view>

namespace luma::host::web {

// 32 lower-case hex digits (128 bits) from the system's random source.
// Throws luma::Error (System) when the source cannot be read.
std::string MakeAccessToken();

// Compares in time that does not depend on where the texts differ.
bool TokenMatches(std::string_view given, std::string_view token);

}  // namespace luma::host::web
