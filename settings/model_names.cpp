/*
 * Finds the model number for a driver name by comparing it with consecutive string resources until
 * one is equal or the names run out.
 */
#include "settings/model_names.h"

#include "settings/eng_string_loader.h"

namespace luma::settings {
namespace {
WCHAR Fold(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }
}  // namespace

bool EqualsIgnoringCase(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return false;
    // Zero folds to itself, so "AB" against "ABC" stops at 0 versus C and neither text is read
    // past its terminator.
    for (; Fold(*a) == Fold(*b); ++a, ++b)
        if (*a == 0) return true;
    return false;
}

ModelNameMatch MatchModelName(LPCWSTR driverName) {
    EngStringLoader name(nullptr);
    for (int model = 1;; ++model) {
        const int id = ModelNameId(model);
        if (id > 0xFFFF || !name.Load(id) || name.Length() == 0) return {0, id};
        if (EqualsIgnoringCase(name.Text(), driverName)) return {model, id};
    }
}

}  // namespace luma::settings
