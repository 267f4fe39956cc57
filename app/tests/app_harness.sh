# Shared by the lumetra-app tests: a server of its own on a free loopback
# port of the test's own range (APP_PORT_RANGE, FIRST-LAST, from CTest) in a
# temporary state folder, stopped on exit.
# Needs APP (the lumetra-app program) and WORK (a fresh folder).
set -u
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"
APP_PID=""

# stop_pid PID: SIGTERM, up to 10 s to end, then SIGKILL; reaped.
stop_pid() {
    kill -TERM "$1" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# By its process, at once: PAPPL's Shutdown-All-Printers takes its run loop
# up to about 20 s to notice.
stop_app() {
    [ -n "$APP_PID" ] || return 0
    stop_pid "$APP_PID"
    APP_PID=""
}
trap stop_app EXIT

# start_app STATE [more -o options...]: sets PORT and URI_SCSI, URI_USB.
start_app() {
    local state="$1"; shift
    local range="${APP_PORT_RANGE:-18600-18699}"
    for PORT in $(seq "${range%-*}" "${range#*-}"); do
        # A port taken on either loopback address would split the listeners.
        if ss -Hltn "sport = :$PORT" 2>/dev/null | grep -q .; then continue; fi
        "$APP" server -o state="$state" -o server-port="$PORT" "$@" >"$WORK/server-$PORT.out" 2>&1 &
        APP_PID=$!
        for _ in $(seq 1 100); do
            kill -0 "$APP_PID" 2>/dev/null || break
            # Ours only: another test's server may hold a port we also tried.
            if grep -qF "Listening for connections on '127.0.0.1:$PORT'" "$state/app/lumetra-app.log" 2>/dev/null &&
               kill -0 "$APP_PID" 2>/dev/null &&
               ipptool -q "ipp://localhost:$PORT/ipp/print/lumetra-scsi" get-printer-attributes.test 2>/dev/null; then
                URI_SCSI="ipp://localhost:$PORT/ipp/print/lumetra-scsi"
                URI_USB="ipp://localhost:$PORT/ipp/print/lumetra-usb"
                return 0
            fi
            sleep 0.1
        done
        kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=""
    done
    echo "lumetra-app would not start on any port of $range" >&2
    cat "$WORK"/server-*.out >&2
    return 1
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for TRIES COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_for() {
    local tries="$1"; shift
    for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# attr URI TESTFILE NAME: the value ipptool shows for attribute NAME.
attr() {
    ipptool -tv "$1" "$2" 2>/dev/null | sed -n "s/^ *$3 ([^)]*) = //p" | head -1
}

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# submit URI PHOTO [-d name=value...]: prints the job id.
submit() {
    local uri="$1" photo="$2"; shift 2
    ipptool -tv -f "$photo" -d media=om_m_93x133mm -d orientation=3 -d copies=1 -d sharpness=normal -d scaling=auto "$@" \
        "$uri" "$HERE/print-photo.test" | sed -n 's/^ *job-id (integer) = //p' | head -1
}

job_value() { ipptool -tv -d job_id="$2" "$1" "$HERE/job-state.test" 2>/dev/null | sed -n "s/^ *$3 ([^)]*) = //p" | head -1; }
printer_value() { ipptool -tv "$1" "$HERE/printer-state.test" 2>/dev/null | sed -n "s/^ *$2 ([^)]*) = //p" | head -1; }
job_is() { [ "$(job_value "$1" "$2" job-state)" = "$3" ]; }
reasons_have() { printer_value "$1" printer-state-reasons | tr ',' '\n' | grep -qx "$2"; }
sheets() { ls "$1"/*.png 2>/dev/null | wc -l; }
sheets_are() { [ "$(sheets "$1")" -eq "$2" ]; }
job_ended() { case "$(job_value "$1" "$2" job-state)" in completed|canceled|aborted) return 0 ;; esac; return 1; }

# submit_marked URI PHOTO COEFFICIENT OFFSET: prints the job id of a job whose
# sheet shows COEFFICIENT and OFFSET (sheet_marks).
submit_marked() {
    ipptool -tv -f "$2" -d coefficient="$3" -d offset="$4" "$1" "$HERE/print-marked.test" 2>/dev/null |
        sed -n 's/^ *job-id (integer) = //p' | head -1
}
# sheet_marks FOLDER: "COEFFICIENT OFFSET" of each sheet, in print order.
sheet_marks() {
    for side in "$1"/*.json; do
        [ -e "$side" ] || continue
        sed -n 's/^ *"sheet": \([0-9]*\).*/\1/p; s/^ *"sharpnessCoefficient": \([0-9]*\).*/c\1/p; s/^ *"sharpnessOffset": \([0-9]*\).*/o\1/p' "$side" |
            tr '\n' ' ' | sed 's/^\(c[0-9]*\) \(o[0-9]*\) \([0-9]*\) $/\3 \1 \2/'
        echo
    done | sort -n | sed 's/^[0-9]* c\([0-9]*\) o\([0-9]*\)$/\1 \2/'
}
