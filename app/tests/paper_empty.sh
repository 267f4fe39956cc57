#!/bin/bash
# Paper empty in the middle of a job through IPP, on both models: the printer shows
# media-empty with the driver's message, the job waits (printer-stopped),
# goes on by itself once the paper is back (the designed Retry), and the sheet
# is the whole sheet. A job cancelled while it waits sends nothing more.
APP="$1"; LUMETRA="$2"; PHOTO="$(realpath "$3")"; SCENARIOS="$(realpath "$4")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"

# The sheet the photo makes when nothing goes wrong.
"$LUMETRA" --state "$WORK/cli" --quiet print "$PHOTO" --printer scsi >/dev/null 2>&1 || fail "lumetra print failed"
WANT=$(ls "$WORK/cli/printouts"/*.png | head -1)

# 1. Paper empty, then refilled.
start_app "$WORK/refill" -o scenario="$SCENARIOS/scsi-paper-empty-mid-job.json" -o retry-interval=1500 || exit 1
JOB=$(submit "$URI_SCSI" "$PHOTO")
[ -n "$JOB" ] || fail "no job"
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "printer-state-reasons never showed media-empty"
[ "$(job_value "$URI_SCSI" "$JOB" job-state-message)" = "Paper empty." ] || fail "job-state-message is not the driver's \"Paper empty.\""
job_value "$URI_SCSI" "$JOB" job-state-reasons | tr ',' '\n' | grep -qx printer-stopped || fail "the waiting job is not printer-stopped"
job_is "$URI_SCSI" "$JOB" processing || fail "the waiting job is not processing"
[ "$(sheets "$WORK/refill/printouts")" -eq 0 ] || fail "a sheet came out while the paper was empty"
echo "paper empty: media-empty, \"Paper empty.\", job waiting"
wait_for 600 job_is "$URI_SCSI" "$JOB" completed || fail "the job did not complete after the refill"
reasons_have "$URI_SCSI" none || fail "media-empty stayed after the refill"
wait_for 100 sheets_are "$WORK/refill/printouts" 1 || fail "not exactly one sheet"
cmp -s "$(ls "$WORK/refill/printouts"/*.png)" "$WANT" || fail "the sheet after the refill is not the whole sheet"
echo "refilled: job completed, the whole sheet printed"
stop_app

# 2. The same on the LPT/USB model, whose status replies report it.
"$LUMETRA" --state "$WORK/cli-usb" --quiet print "$PHOTO" --printer usb >/dev/null 2>&1 || fail "lumetra print failed"
start_app "$WORK/usb" -o scenario="$SCENARIOS/lpt-paper-empty-mid-job.json" -o retry-interval=1500 || exit 1
JOB=$(submit "$URI_USB" "$PHOTO")
wait_for 300 reasons_have "$URI_USB" media-empty || fail "LPT/USB: printer-state-reasons never showed media-empty"
[ "$(job_value "$URI_USB" "$JOB" job-state-message)" = "Paper empty." ] || fail "LPT/USB: job-state-message is not \"Paper empty.\""
wait_for 600 job_is "$URI_USB" "$JOB" completed || fail "LPT/USB: the job did not complete after the refill"
wait_for 100 sheets_are "$WORK/usb/printouts" 1 || fail "LPT/USB: not exactly one sheet"
cmp -s "$(ls "$WORK/usb/printouts"/*.png)" "$(ls "$WORK/cli-usb/printouts"/*.png)" || fail "LPT/USB: not the whole sheet"
reasons_have "$URI_USB" none || fail "LPT/USB: media-empty stayed after the refill"
echo "LPT/USB: paper empty shown, job completed after the refill, the whole sheet printed"
stop_app

# 3. Paper empty, and the job is cancelled while it waits.
start_app "$WORK/cancel" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 \
    -o trace="$WORK/cancel/trace.jsonl" || exit 1
JOB=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "printer-state-reasons never showed media-empty"
ipptool -q -d job_id="$JOB" "$URI_SCSI" "$HERE/cancel-job.test" || fail "Cancel-Job was refused"
wait_for 300 job_is "$URI_SCSI" "$JOB" canceled || fail "the job did not end cancelled ($(job_value "$URI_SCSI" "$JOB" job-state))"
LINES=$(wc -l < "$WORK/cancel/trace.jsonl")
sleep 1
[ "$(wc -l < "$WORK/cancel/trace.jsonl")" -eq "$LINES" ] || fail "the printer was sent more after the cancel"
[ "$(sheets "$WORK/cancel/printouts")" -eq 0 ] || fail "a cancelled job printed a sheet"
grep -q '"START PRINT"' "$WORK/cancel/trace.jsonl" && fail "the cancelled job was started on the printer"
grep -q '"TEST UNIT READY"' "$WORK/cancel/trace.jsonl" || fail "the trace shows no ready check: it is not the printer's"
echo "cancelled: nothing more sent, no sheet"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
