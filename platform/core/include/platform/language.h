// The user-interface language: English or Japanese. The host picks it (its
// --lang option, else the locale); resources and messages follow it.
#pragma once

#include "platform/types.h"

inline constexpr LANGID LANG_ID_ENGLISH = 0x0409;
inline constexpr LANGID LANG_ID_JAPANESE = 0x0411;

LUMA_API LANGID GetUserDefaultUILanguage();
// 0 returns to the locale's choice (LC_ALL, LC_MESSAGES, LANG starting "ja").
LUMA_API void LumaSetUiLanguage(LANGID language);
