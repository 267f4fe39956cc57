// The installed driver name decides the model: model n is named by string
// 15 + n, and the names are tried in id order.
#pragma once

#include "platform/types.h"

namespace luma::settings {

inline constexpr int kModelNameIdBase = 15;
inline constexpr int kModelTextIdBase = 799;

constexpr int ModelNameId(int modelNumber) { return kModelNameIdBase + modelNumber; }
constexpr int ModelTextId(int modelNumber) { return kModelTextIdBase + modelNumber; }

struct ModelNameMatch {
    int modelNumber;  // 0 when no model name matched
    int lastIdTried;  // the matching id, or the first id that had no name
};

// Compares `driverName` with the model names 16, 17, ... without regard to
// letter case, until one matches or an id has no (or an empty) string.
ModelNameMatch MatchModelName(LPCWSTR driverName);

// Case-insensitive equality of two zero-terminated texts. Only ASCII letters
// fold: the model names are plain ASCII.
bool EqualsIgnoringCase(LPCWSTR a, LPCWSTR b);

}  // namespace luma::settings
