#!/bin/bash
# A damaged document ends its job with the reason and the words of what is
# wrong with it, never with the server's spool paths: an unreadable photo
# and a raster cut short (a header and no lines, half its lines) end aborted
# with document-format-error and nothing reaches the printer; a photo cut
# short prints what could be read, with `lumetra print`'s warning; a damaged
# PDF is read whole first and prints nothing.
APP="$1"; MAKE="$2"; LUMETRA="$3"; PHOTO="$(realpath "$4")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/app" -o trace="$WORK/app/trace.jsonl" || exit 1

reasons_of() { job_value "$1" "$2" job-state-reasons | tr ',' '\n'; }
no_spool_path() {
    local message; message=$(job_value "$1" "$2" job-state-message)
    case "$message" in *"$WORK"*|*/spool/*|*/jobs/*|*p0000*-j*) fail "job-state-message shows a spool path: $message" ;; esac
}

printf '\377\330\377\340 a photo cut off after its first bytes' > "$WORK/damaged.jpg"
JOB=$(submit "$URI_USB" "$WORK/damaged.jpg")
[ -n "$JOB" ] || fail "the printer took no job"
wait_for 300 job_is "$URI_USB" "$JOB" aborted || fail "the damaged job did not end aborted ($(job_value "$URI_USB" "$JOB" job-state))"
reasons_of "$URI_USB" "$JOB" | grep -qx document-format-error ||
    fail "job-state-reasons lack document-format-error: $(job_value "$URI_USB" "$JOB" job-state-reasons)"
job_value "$URI_USB" "$JOB" job-state-message | grep -q "not a readable JPEG file" ||
    fail "job-state-message does not say what is wrong: $(job_value "$URI_USB" "$JOB" job-state-message)"
no_spool_path "$URI_USB" "$JOB"
[ "$(sheets "$WORK/app/printouts")" -eq 0 ] || fail "a damaged document printed a sheet"
[ -z "$(ls -A "$WORK/app/app/jobs" 2>/dev/null)" ] || fail "the job left its spool file behind"
echo "damaged photo: aborted, document-format-error, \"$(job_value "$URI_USB" "$JOB" job-state-message)\""

# A PDF cut short is read whole before anything is spooled: the same.
head -c 300 "$HERE/document-a4.pdf" > "$WORK/damaged.pdf"
JOB=$(submit "$URI_USB" "$WORK/damaged.pdf" -d format=application/pdf)
[ -n "$JOB" ] || fail "the printer took no PDF job"
wait_for 300 job_is "$URI_USB" "$JOB" aborted || fail "the damaged PDF did not end aborted ($(job_value "$URI_USB" "$JOB" job-state))"
job_value "$URI_USB" "$JOB" job-state-reasons | tr ',' '\n' | grep -qx document-format-error ||
    fail "PDF: job-state-reasons lack document-format-error: $(job_value "$URI_USB" "$JOB" job-state-reasons)"
job_value "$URI_USB" "$JOB" job-state-message | grep -q "not a PDF that can be read" ||
    fail "PDF: job-state-message does not say what is wrong: $(job_value "$URI_USB" "$JOB" job-state-message)"
no_spool_path "$URI_USB" "$JOB"
[ "$(sheets "$WORK/app/printouts")" -eq 0 ] || fail "a damaged PDF printed a sheet"
[ -z "$(ls -A "$WORK/app/app/jobs" 2>/dev/null)" ] || fail "the PDF job left its spool file behind"
echo "damaged PDF: aborted, document-format-error, \"$(job_value "$URI_USB" "$JOB" job-state-message)\""

# Rasters cut short: after the header, and after half of the page's data.
# PAPPL reads a raster as it arrives and waits for the missing lines as long
# as the client stays: the client gives up after 3 s, which ends the document.
"$MAKE" om_m_93x133mm srgb_8 1 "$WORK/page.pwg" "$WORK/page.png" || fail "no test raster"
head -c 1800 "$WORK/page.pwg" > "$WORK/header-only.pwg"
head -c $(( $(stat -c %s "$WORK/page.pwg") / 2 )) "$WORK/page.pwg" > "$WORK/half.pwg"
for raster in header-only:$URI_SCSI half:$URI_USB; do
    name=${raster%%:*}; uri=${raster#*:}
    ipptool -T 3 -q -f "$WORK/$name.pwg" -d media=om_m_93x133mm "$uri" "$HERE/print-raster.test"
    JOB=$(ipptool -tv "$uri" "$HERE/last-job.test" | sed -n 's/^ *job-id (integer) = //p' | sort -n | tail -1)
    [ -n "$JOB" ] || fail "$name: the raster job was not taken"
    wait_for 300 job_ended "$uri" "$JOB" || fail "$name: the job did not end"
    job_is "$uri" "$JOB" aborted || fail "$name: the job ended $(job_value "$uri" "$JOB" job-state), not aborted"
    reasons_of "$uri" "$JOB" | grep -qx document-format-error || fail "$name: no document-format-error"
    message=$(job_value "$uri" "$JOB" job-state-message)
    echo "$message" | grep -Eq "the document ended after [0-9]+ of [0-9]+ lines" || fail "$name: job-state-message is \"$message\""
    no_spool_path "$uri" "$JOB"
    echo "$name raster: aborted, \"$message\""
done
[ "$(sheets "$WORK/app/printouts")" -eq 0 ] || fail "a raster cut short printed a sheet"
grep -q '"START PRINT"\|"WRITE IMAGE"' "$WORK/app/trace.jsonl" 2>/dev/null && fail "a raster cut short sent its image"

# A photo cut short prints what could be read, with the warning `lumetra print` gives.
head -c $(( $(stat -c %s "$PHOTO") / 2 )) "$PHOTO" > "$WORK/cut.jpg"
WARNING=$("$LUMETRA" --state "$WORK/cli" print "$WORK/cut.jpg" --printer usb 2>&1 | grep -o "the file is damaged[^\"]*" | head -1)
[ -n "$WARNING" ] || fail "lumetra print gave no warning for the photo cut short"
JOB=$(submit "$URI_USB" "$WORK/cut.jpg")
wait_for 300 job_is "$URI_USB" "$JOB" completed || fail "the photo cut short did not print ($(job_value "$URI_USB" "$JOB" job-state))"
message=$(job_value "$URI_USB" "$JOB" job-state-message)
case "$message" in *"$WARNING"*) ;; *) fail "job-state-message \"$message\" lacks the warning \"$WARNING\"" ;; esac
reasons_of "$URI_USB" "$JOB" | grep -qx document-format-error || fail "the photo cut short has no document-format-error"
no_spool_path "$URI_USB" "$JOB"
wait_for 100 sheets_are "$WORK/app/printouts" 1 || fail "the photo cut short made no sheet"
echo "photo cut short: printed, \"$message\""
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
