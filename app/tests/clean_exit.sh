#!/bin/bash
# After a job, SIGTERM ends the server with exit code 0, and nothing it
# allocated is left unfreed: under the sanitizer build LeakSanitizer makes a
# leak a non-zero exit (what PAPPL and CUPS never free is named, with the
# reason, in lsan.supp beside this script, which CMake gives the app's tests).
APP="$1"; PHOTO="$(realpath "$2")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/app" || exit 1
job=$(submit "$URI_SCSI" "$PHOTO")
[ -n "$job" ] || fail "the printer took no job"
wait_for 600 job_is "$URI_SCSI" "$job" completed || fail "job $job did not complete"
kill -TERM "$APP_PID"
wait "$APP_PID"
status=$?
APP_PID=""
out="$WORK/server-$PORT.out"
grep -q "LeakSanitizer" "$out" && { cat "$out" >&2; fail "memory left unfreed at exit"; }
[ "$status" -eq 0 ] || { cat "$out" >&2; fail "the server ended with $status"; }
echo "clean exit"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
