#!/bin/bash
# ipp-everywhere.test against lumetra-app on loopback. Every failing
# expectation must be one of the named skips in ipp-everywhere-skips.txt.
APP="$1"; SKIPS="$(realpath "$2")"; PHOTO="$(realpath "$3")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/state" || exit 1
# printer-up-time counts whole seconds: a printer started this second has 0.
sleep 1.1
# ipptool refuses a test file whose sample documents are missing even where
# the test that sends one is skipped, and Debian ships none of them. The
# suite runs from a folder of its own with empty stand-ins; every test that
# would send one is skipped by its own condition (resolutions other than
# 304 dpi, PDF), and one that sent an empty file would fail.
mkdir -p "$WORK/suite" && cd "$WORK/suite" || exit 1
ln -s /usr/share/cups/ipptool/*.test .
grep -ho '^[[:space:]]*FILE [^$[:space:]]*' /usr/share/cups/ipptool/*.test | awk '{print $2}' | sort -u |
    while read -r f; do [ -e "/usr/share/cups/ipptool/$f" ] || { mkdir -p "$(dirname "$f")"; : > "$f"; }; done
ipptool -t -I -f "$PHOTO" "$URI_SCSI" ipp-everywhere.test >"$WORK/result.txt" 2>&1
grep -E "\[(PASS|SKIP|FAIL)\]" "$WORK/result.txt" | sed 's/^ *//' | sort | uniq -c | sort -rn > "$WORK/tally.txt"
echo "passed: $(grep -c '\[PASS\]' "$WORK/result.txt"), skipped by ipptool: $(grep -c '\[SKIP\]' "$WORK/result.txt"), failed: $(grep -c '\[FAIL\]' "$WORK/result.txt")"
unexpected=0
skip_names() { grep -v '^#' "$SKIPS" | sed 's/ *;;.*$//'; }
# Each failed test: every expectation it missed must be a named skip, and a
# test that failed for anything else (a status, a time-out) is a failure.
while IFS=$'\t' read -r test expectations; do
    if [ -z "$expectations" ]; then echo "failed without a named reason: $test"; unexpected=1; continue; fi
    while IFS= read -r expectation; do
        [ -n "$expectation" ] || continue
        if skip_names | grep -qxF "$expectation"; then
            echo "skipped ($(grep -F "$expectation ;;" "$SKIPS" | head -1 | sed 's/^.*;; *//')): $test: $expectation"
        else
            echo "not a named skip: $test: $expectation"; unexpected=1
        fi
    done < <(printf '%s' "$expectations" | tr '\034' '\n')
done < <(awk '
    /\[(PASS|SKIP|FAIL|[0-9]+)\]$/ { if (name != "") print name "\t" missed; name = ""; missed = "" }
    /\[FAIL\]$/ { name = $0; sub(/^ +/, "", name); sub(/ +\[FAIL\]$/, "", name) }
    name != "" && /^ +EXPECTED: / { e = $0; sub(/^ +EXPECTED: /, "", e); missed = missed e "\034" }
    END { if (name != "") print name "\t" missed }' "$WORK/result.txt")
[ "$unexpected" = 0 ] || { cat "$WORK/result.txt" | tail -60; exit 1; }
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
