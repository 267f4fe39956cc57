#!/bin/bash
# The app under a crowd, twice killed: 8 clients send 25 photos each to both
# printers, a third of them cancelled after a random moment; the server is
# killed with kill -9 twice and started again, and a second server is
# started on the same folder meanwhile. Every job ends in the state its
# sheets show: completed with one sheet, canceled with none, aborted (the
# server died while it went to the printer) with at most one; nothing prints
# twice or for a job that was not sent; no file is left in the spool folders.
# Each job's sheet is known by its sharpness definition. Long: built with
# -DLUMA_APP_STRESS=ON only.
APP="$1"; PHOTO="$(realpath "$2")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
S="$WORK/state"
CLIENTS=8 JOBS=25
mkdir -p "$WORK/jobs"
start_app "$S" -o clock=virtual || exit 1
FIRST_PORT=$PORT

cancel() { ipptool -q -d job_id="$2" "$1" "$HERE/cancel-job.test" 2>/dev/null; }

# client N: one line per job in $WORK/jobs/N: "MARK PRINTER JOB-ID CANCELLED"
# (JOB-ID "-" when the server gave none, e.g. while it was down).
client() {
    local n=$1 uri mark job wanted
    for j in $(seq 0 $((JOBS - 1))); do
        mark=$((n * JOBS + j))
        if [ $((mark % 2)) -eq 0 ]; then uri=$URI_SCSI; printer=scsi; else uri=$URI_USB; printer=lpt; fi
        job=$(submit_marked "$uri" "$PHOTO" $((mark % 32)) $((mark / 32)))
        wanted=0
        if [ -n "$job" ] && [ $((RANDOM % 3)) -eq 0 ]; then
            sleep "0.$((RANDOM % 15))"
            cancel "$uri" "$job" && wanted=1
        fi
        echo "$mark $printer ${job:--} $wanted" >> "$WORK/jobs/$n"
        sleep "0.0$((RANDOM % 10))"
    done
}
PIDS=()
for n in $(seq 0 $((CLIENTS - 1))); do client "$n" & PIDS+=($!); done

# Two kills and restarts, and a second server while the first runs.
for round in 1 2; do
    sleep 6
    kill -KILL "$APP_PID"; wait "$APP_PID" 2>/dev/null; APP_PID=""
    echo "round $round: killed"
    sleep 1
    # PORT stays the clients' port: the same one again.
    start_app "$S" -o clock=virtual || fail "no restart after kill -9"
    [ "$PORT" = "$FIRST_PORT" ] || fail "restarted on another port"
done
timeout 20 "$APP" server -o state="$S" -o server-port=$((PORT + 1)) > "$WORK/second.out" 2>&1 &&
    fail "a second server started on the folder"
grep -q "in use by the lumetra-app server of process $APP_PID" "$WORK/second.out" ||
    fail "the second server: $(cat "$WORK/second.out")"
wait "${PIDS[@]}"
cat "$WORK"/jobs/* > "$WORK/all"
echo "$(wc -l < "$WORK/all") jobs sent, $(grep -c ' - ' "$WORK/all") not taken"

# Every job taken ends.
while read -r mark printer job wanted; do
    [ "$job" = - ] && continue
    uri=$URI_USB; [ "$printer" = scsi ] && uri=$URI_SCSI
    wait_for 1200 job_ended "$uri" "$job" || fail "job $job ($printer) did not end: $(job_value "$uri" "$job" job-state)"
done < "$WORK/all"
sleep 1

# The sheets by mark and model: "MARK MODEL".
for side in "$S"/printouts/*.json; do
    c=$(sed -n 's/^ *"sharpnessCoefficient": \([0-9]*\).*/\1/p' "$side")
    o=$(sed -n 's/^ *"sharpnessOffset": \([0-9]*\).*/\1/p' "$side")
    m=$(sed -n 's/^ *"model": "\([a-z]*\)".*/\1/p' "$side")
    echo "$((o * 32 + c)) $m"
done | sort > "$WORK/printed"
count() { grep -c "^$1 $2\$" "$WORK/printed"; }
completed=0 canceled=0 aborted=0
while read -r mark printer job wanted; do
    printed=$(count "$mark" "$printer")
    [ "$(grep -c "^$mark " "$WORK/printed")" -eq "$printed" ] || fail "mark $mark printed on the wrong printer"
    if [ "$job" = - ]; then
        [ "$printed" -le 1 ] || fail "mark $mark, sent while the server was down, printed $printed times"
        continue
    fi
    uri=$URI_USB; [ "$printer" = scsi ] && uri=$URI_SCSI
    state=$(job_value "$uri" "$job" job-state)
    case "$state/$printed" in
        completed/1) completed=$((completed + 1)) ;;
        canceled/0) canceled=$((canceled + 1)) ;;
        aborted/0|aborted/1) aborted=$((aborted + 1)) ;;
        *) fail "job $job ($printer, mark $mark, cancel asked: $wanted) ended $state with $printed sheets" ;;
    esac
    [ "$wanted" = 0 ] && [ "$state" = canceled ] && fail "job $job was cancelled although no cancel was asked"
done < "$WORK/all"
[ -z "$(ls -A "$S/app/jobs")" ] || fail "files left in the jobs' folder: $(ls "$S/app/jobs")"
left=$(ls "$S/app/spool" | grep -v '\.ipp$')
[ -z "$left" ] || fail "documents left in the spool folder: $left"
echo "$completed completed with one sheet, $canceled canceled with none, $aborted aborted by the kills; $(wc -l < "$WORK/printed") sheets"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
