#!/bin/bash
# Jobs across a stop of the server. SIGTERM while a job waits for paper ends
# the server within 2 s and keeps the job: after the restart it and the job
# pending behind it print at once, and a restored job has one job-id. After
# kill -9 a job whose data had gone to the printer ends aborted with the
# reason (it may have printed: never twice), the pending one prints, and no
# orphan file stays in the spool folders.
APP="$1"; PHOTO="$(realpath "$2")"; SCENARIOS="$(realpath "$3")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
S="$WORK/state"
# The job-id attributes of the answer (ipptool shows the request first).
job_ids() { ipptool -tv -d job_id="$2" "$1" "$HERE/job-state.test" 2>/dev/null | sed -n '/status-code = /,$p' | grep -c '^ *job-id (integer) = '; }
stopped_within() {  # SECONDS SIGNAL: stops the server with SIGNAL, fails after SECONDS
    kill -"$2" "$APP_PID"
    for _ in $(seq 1 $(($1 * 10))); do
        ps -o stat= -p "$APP_PID" | grep -q '^[^Z]' || { wait "$APP_PID"; APP_PID=""; return 0; }
        sleep 0.1
    done
    return 1
}

# 1. SIGTERM while the first job waits for paper, the second behind it.
start_app "$S" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 || exit 1
WAITS=$(submit "$URI_SCSI" "$PHOTO" -d copies=2)
BEHIND=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "the printer never showed media-empty"
job_is "$URI_SCSI" "$BEHIND" pending || fail "the second job is not pending"
stopped_within 2 TERM || fail "SIGTERM did not end the server within 2 s"
echo "SIGTERM: the server ended within 2 s"
start_app "$S" || exit 1
wait_for 300 job_is "$URI_SCSI" "$WAITS" completed || fail "the kept job did not print after the restart ($(job_value "$URI_SCSI" "$WAITS" job-state))"
wait_for 300 job_is "$URI_SCSI" "$BEHIND" completed || fail "the pending job did not print after the restart"
wait_for 100 sheets_are "$S/printouts" 2 || fail "not two sheets: $(sheets "$S/printouts")"
grep -q '"copies": 2' "$S"/printouts/*.json || fail "the kept job lost its attributes: no sheet of two copies"
[ "$(job_ids "$URI_SCSI" "$WAITS")" -eq 1 ] || fail "the restored job has $(job_ids "$URI_SCSI" "$WAITS") job-id attributes"
echo "restart: the kept job printed with its two copies, the pending one after it"
stop_app
start_app "$S" || exit 1
[ "$(job_ids "$URI_SCSI" "$WAITS")" -eq 1 ] || fail "after a second restart the job has $(job_ids "$URI_SCSI" "$WAITS") job-id attributes"
stop_app

# 2. kill -9 while a job's data is at the printer, another pending.
start_app "$S" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 || exit 1
SENT=$(submit "$URI_SCSI" "$PHOTO")
PENDING=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "the printer never showed media-empty"
ls "$S/app/jobs" | grep -q '^job\..*\.spl$' || fail "no spool file to orphan"
stopped_within 2 KILL || fail "kill -9 did not end the server"
start_app "$S" || exit 1
wait_for 300 job_is "$URI_SCSI" "$PENDING" completed || fail "the pending job did not print after kill -9 ($(job_value "$URI_SCSI" "$PENDING" job-state))"
job_is "$URI_SCSI" "$SENT" aborted || fail "the job at the printer ended $(job_value "$URI_SCSI" "$SENT" job-state), not aborted"
job_value "$URI_SCSI" "$SENT" job-state-message | grep -q "may have printed" ||
    fail "the aborted job does not say why: $(job_value "$URI_SCSI" "$SENT" job-state-message)"
wait_for 100 sheets_are "$S/printouts" 3 || fail "not one more sheet: $(sheets "$S/printouts")"
[ -z "$(ls -A "$S/app/jobs")" ] || fail "orphans in the jobs' folder: $(ls "$S/app/jobs")"
[ -z "$(ls -A "$S/app/spool")" ] || fail "orphans in the spool folder: $(ls "$S/app/spool")"
echo "kill -9: the job at the printer aborted ($(job_value "$URI_SCSI" "$SENT" job-state-message)), the pending one printed, no orphan"
stop_app

# 3. kill -9 the moment a job is taken, before PAPPL saved it: it does not
#    vanish, and its id is not given again.
start_app "$S" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 || exit 1
BUSY=$(submit "$URI_SCSI" "$PHOTO")
JUST=$(submit "$URI_SCSI" "$PHOTO")
stopped_within 2 KILL || fail "kill -9 did not end the server"
start_app "$S" || exit 1
wait_for 300 job_ended "$URI_SCSI" "$JUST" || fail "the job taken just before kill -9 is $(job_value "$URI_SCSI" "$JUST" job-state) (empty: gone)"
case "$(job_value "$URI_SCSI" "$JUST" job-state)/$(job_value "$URI_SCSI" "$JUST" job-state-message)" in
    # Killed before its document or its settings were whole: it says so.
    completed/*|"aborted/the server stopped before it had saved"*|"aborted/the server stopped before the document was kept"*) ;;
    *) fail "the job taken just before kill -9: $(job_value "$URI_SCSI" "$JUST" job-state), $(job_value "$URI_SCSI" "$JUST" job-state-message)" ;;
esac
NEXT=$(submit "$URI_SCSI" "$PHOTO")
[ "$NEXT" -gt "$JUST" ] || fail "job id $NEXT given again after kill -9 (the last was $JUST)"
echo "kill -9 at once: the job taken just before is $(job_value "$URI_SCSI" "$JUST" job-state), the next id is $NEXT"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
