#!/bin/bash
# The printer's web pages as a browser draws them (headless Chromium): the
# printer page names the model, the "Printing Defaults" page offers the
# driver's own options with the driver's defaults, and a printer that
# reports paper empty shows it.
APP="$1"; CHROMIUM="$2"; PHOTO="$(realpath "$3")"; SCENARIOS="$(realpath "$4")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/state" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 || exit 1
page() { timeout 120 "$CHROMIUM" --headless --no-sandbox --disable-gpu --user-data-dir="$WORK/chromium" \
             --dump-dom "http://localhost:$PORT/$1" 2>/dev/null; }
page lumetra-scsi/ > "$WORK/printer.html"
grep -q "VELDRAN LUMETRA-DX(SCSI)" "$WORK/printer.html" || fail "the printer page does not name the model"
page lumetra-scsi/printing > "$WORK/defaults.html"
for label in lumetra-density lumetra-sharpness lumetra-sharpness-coefficient lumetra-printing-mode \
             lumetra-margin-cut lumetra-multi-cut lumetra-colour-adjustment; do
    grep -q ">$label:<" "$WORK/defaults.html" || fail "Printing Defaults has no \"$label\""
done
grep -q 'name="lumetra-multi-cut"' "$WORK/defaults.html" || fail "multi-cut is no form field"
grep -q '<option value="2-parts"' "$WORK/defaults.html" || fail "multi-cut does not offer the presets by name"
grep -q 'value="high-contrast" selected' "$WORK/defaults.html" || fail "density does not start at the driver's default"
JOB=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "no media-empty"
page lumetra-scsi/ > "$WORK/waiting.html"
grep -qi "out of paper" "$WORK/waiting.html" || fail "the printer page does not show the paper empty"
ipptool -q -d job_id="$JOB" "$URI_SCSI" "$HERE/cancel-job.test"
echo "web pages: model, Printing Defaults with the driver's options, paper empty shown"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
