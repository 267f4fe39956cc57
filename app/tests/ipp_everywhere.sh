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
while IFS= read -r line; do
    expectation="${line#*EXPECTED: }"
    if ! grep -qxF "$expectation" <(grep -v '^#' "$SKIPS" | sed 's/ *;;.*$//'); then
        echo "not a named skip: $expectation"; unexpected=1
    else
        echo "skipped ($(grep -F "$expectation" "$SKIPS" | head -1 | sed 's/^.*;; *//')): $expectation"
    fi
done < <(grep "EXPECTED:" "$WORK/result.txt" | sed 's/^ *//' | sort -u)
if grep -q "status-code = server-error\|Unable to connect\|IPP request failed" "$WORK/result.txt"; then
    echo "the server failed a request:"; grep -B3 "server-error\|IPP request failed" "$WORK/result.txt" | head -20; unexpected=1
fi
[ "$unexpected" = 0 ] || { cat "$WORK/result.txt" | tail -60; exit 1; }
rm -rf "$WORK"
