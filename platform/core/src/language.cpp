/*
 * Returns the language set explicitly, or else works it out from the environment on each call.
 */
#include "platform/language.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<LANGID> chosen{0};

LANGID FromLocale() {
    // The first non-empty variable decides alone: LC_ALL=C with LANG=ja_JP gives English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 ? LANG_ID_JAPANESE : LANG_ID_ENGLISH;
    }
    return LANG_ID_ENGLISH;
}
}  // namespace

LANGID GetUserDefaultUILanguage() {
    LANGID language = chosen.load();
    return language ? language : FromLocale();
}

void LumaSetUiLanguage(LANGID language) { chosen.store(language); }
