#!/usr/bin/env bash
# The manual pages as man formats them, with every groff warning on: none
# may warn (lintian reads them the same way). Usage: man_pages_test.sh PAGE...
set -uo pipefail
passed=0 failed=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [[ -s $page && -z $warnings ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $page"
        echo "$warnings"
    fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
