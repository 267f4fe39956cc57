#!/bin/bash
# Cancel-Job tells the truth about the sheet: a job cancelled before its
# printer was told to print ends canceled with nothing of it printed; one
# cancelled after ends completed, saying the cancel came too late. A job
# cancelled while it waits for a busy printer sends nothing more, and one
# cancelled while pending never starts (the server lives on).
APP="$1"; PHOTO="$(realpath "$2")"; SCENARIOS="$(realpath "$3")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
starts() { grep -c '\[Job '"$1"'\] Starting print job' "$2/app/lumetra-app.log"; }

# 1. Cancels at moments before and after the print command: the state is what the sheets show.
start_app "$WORK/timing" -o trace="$WORK/timing/trace.jsonl" || exit 1
late=0
for delay in 0 0.05 0.6 1.2; do
    before=$(sheets "$WORK/timing/printouts")
    JOB=$(submit "$URI_SCSI" "$PHOTO")
    [ -n "$JOB" ] || fail "no job"
    sleep "$delay"
    ipptool -q -d job_id="$JOB" "$URI_SCSI" "$HERE/cancel-job.test" || fail "Cancel-Job of job $JOB was refused"
    wait_for 300 job_ended "$URI_SCSI" "$JOB" || fail "job $JOB did not end"
    sleep 0.3
    state=$(job_value "$URI_SCSI" "$JOB" job-state); printed=$(( $(sheets "$WORK/timing/printouts") - before ))
    case "$state/$printed" in
        canceled/0) ;;
        completed/1)
            late=$((late + 1))
            job_value "$URI_SCSI" "$JOB" job-state-message | grep -q "the cancel came too late" ||
                fail "job $JOB printed despite its cancel but does not say the cancel came too late" ;;
        *) fail "job $JOB cancelled after ${delay}s ended $state with $printed sheet(s)" ;;
    esac
    echo "cancel after ${delay}s: $state, $printed sheet(s)"
done
[ "$late" -gt 0 ] || fail "no cancel came after the print command: the too-late case was not reached"
stop_app

# 2. A job waiting for the busy printer is cancelled at once and sends nothing;
#    a pending one never starts.
start_app "$WORK/busy" -o scenario="$SCENARIOS/scsi-busy-after-print.json" -o trace="$WORK/busy/trace.jsonl" || exit 1
FIRST=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 job_is "$URI_SCSI" "$FIRST" completed || fail "the first job did not complete"
WAITING=$(submit "$URI_SCSI" "$PHOTO")
PENDING=$(submit "$URI_SCSI" "$PHOTO")
wait_for 100 job_is "$URI_SCSI" "$WAITING" processing || fail "the second job is not processing"
job_is "$URI_SCSI" "$PENDING" pending || fail "the third job is not pending ($(job_value "$URI_SCSI" "$PENDING" job-state))"
sleep 0.5
ipptool -q -d job_id="$PENDING" "$URI_SCSI" "$HERE/cancel-job.test" || fail "Cancel-Job of the pending job was refused"
ipptool -q -d job_id="$WAITING" "$URI_SCSI" "$HERE/cancel-job.test" || fail "Cancel-Job of the waiting job was refused"
wait_for 20 job_is "$URI_SCSI" "$WAITING" canceled || fail "the waiting job did not end canceled within 2 s ($(job_value "$URI_SCSI" "$WAITING" job-state))"
wait_for 20 job_is "$URI_SCSI" "$PENDING" canceled || fail "the pending job did not end canceled"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the server died"
[ "$(starts "$PENDING" "$WORK/busy")" -eq 0 ] || fail "the job cancelled while pending was started"
AFTER=$(submit "$URI_SCSI" "$PHOTO")
wait_for 300 job_is "$URI_SCSI" "$AFTER" completed || fail "a job after the cancels did not complete"
stop_app
[ "$(grep -c '"START PRINT"' "$WORK/busy/trace.jsonl")" -eq 2 ] || fail "not two print commands for the two jobs that printed"
[ "$(sheets "$WORK/busy/printouts")" -eq 2 ] || fail "not two sheets"
echo "busy printer: the waiting and the pending job cancelled, nothing of them printed"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
