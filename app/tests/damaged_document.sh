#!/bin/bash
# A damaged document ends its job with the reason and the words of what is
# wrong with it: job-state-reasons document-format-error, job-state-message
# naming the damage; nothing reaches the printer.
APP="$1"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/app" || exit 1

printf '\377\330\377\340 a photo cut off after its first bytes' > "$WORK/damaged.jpg"
JOB=$(submit "$URI_USB" "$WORK/damaged.jpg")
[ -n "$JOB" ] || fail "the printer took no job"
wait_for 300 job_is "$URI_USB" "$JOB" aborted || fail "the damaged job did not end aborted ($(job_value "$URI_USB" "$JOB" job-state))"
job_value "$URI_USB" "$JOB" job-state-reasons | tr ',' '\n' | grep -qx document-format-error ||
    fail "job-state-reasons lack document-format-error: $(job_value "$URI_USB" "$JOB" job-state-reasons)"
job_value "$URI_USB" "$JOB" job-state-message | grep -q "not a readable JPEG file" ||
    fail "job-state-message does not say what is wrong: $(job_value "$URI_USB" "$JOB" job-state-message)"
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
[ "$(sheets "$WORK/app/printouts")" -eq 0 ] || fail "a damaged PDF printed a sheet"
[ -z "$(ls -A "$WORK/app/app/jobs" 2>/dev/null)" ] || fail "the PDF job left its spool file behind"
echo "damaged PDF: aborted, document-format-error, \"$(job_value "$URI_USB" "$JOB" job-state-message)\""
rm -rf "$WORK"
