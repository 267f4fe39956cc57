#!/bin/bash
# -o clock=virtual: the simulated printers' designed waits pass at once. The
# LPT/USB printer here stays busy for ten minutes after each print, so the
# second job waits ten minutes for it: on the virtual clock both print within
# the test. A clock that is neither real nor virtual is refused in one line.
APP="$1"; PHOTO="$(realpath "$2")"; SCENARIOS="$(realpath "$3")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
"$APP" server -o state="$WORK/refused" -o clock=fast > "$WORK/refused.out" 2>&1 && fail "clock=fast was taken"
[ "$(cat "$WORK/refused.out")" = 'lumetra-app: clock is real or virtual, not "fast"' ] ||
    fail "clock=fast: $(cat "$WORK/refused.out")"

start_app "$WORK/app" -o clock=virtual -o scenario="$SCENARIOS/lpt-busy-ten-minutes.json" || exit 1
FIRST=$(submit "$URI_USB" "$PHOTO")
SECOND=$(submit "$URI_USB" "$PHOTO")
wait_for 600 job_is "$URI_USB" "$SECOND" completed ||
    fail "the job behind a printer busy for ten minutes did not print on the virtual clock ($(job_value "$URI_USB" "$SECOND" job-state))"
job_is "$URI_USB" "$FIRST" completed || fail "the first job did not complete"
wait_for 100 sheets_are "$WORK/app/printouts" 2 || fail "not two sheets"
echo "virtual clock: two jobs ten busy minutes apart printed"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
