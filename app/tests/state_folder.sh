#!/bin/bash
# One server per state folder: a second server on the same folder refuses
# to start with one line naming the first's process and port, and the
# sub-commands reach the server of the folder they name (-o state=), through
# that folder's own socket, never another folder's server. (PAPPL takes up
# to about 20 s to act on a shutdown.)
APP="$1"; PHOTO="$(realpath "$2")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
gone() { ! ps -o stat= -p "$1" | grep -q '^[^Z]'; }  # ended (a zombie until waited for)
# A sub-command. PAPPL's leave their connection and parsed options to the
# end of the process, which LeakSanitizer (the asan preset) would count.
sub() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$APP" "$@"; }
start_app "$WORK/one" || exit 1
FIRST_PID=$APP_PID FIRST_PORT=$PORT

# A second server on the folder, on another port.
timeout 20 "$APP" server -o state="$WORK/one" -o server-port=$((FIRST_PORT + 1)) > "$WORK/second.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "the second server on the folder exited $rc, not 1"
[ "$(wc -l < "$WORK/second.out")" -eq 1 ] || fail "the refusal is not one line: $(cat "$WORK/second.out")"
grep -q "in use by the lumetra-app server of process $FIRST_PID on port $FIRST_PORT" "$WORK/second.out" ||
    fail "the refusal does not name the holder: $(cat "$WORK/second.out")"
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first server stopped"
echo "second server refused: $(cat "$WORK/second.out")"

# The sub-commands find the server of their folder, here beside a server of another folder.
[ -S "$WORK/one/app/lumetra-app.sock" ] || fail "the control socket is not in the state folder"
OTHER_STATE="$WORK/two"
"$APP" server -o state="$OTHER_STATE" -o server-port=$((FIRST_PORT + 2)) > "$WORK/two.out" 2>&1 &
OTHER_PID=$!
trap 'stop_app; kill "$OTHER_PID" 2>/dev/null' EXIT
wait_for 300 test -S "$OTHER_STATE/app/lumetra-app.sock" || fail "the other server made no socket: $(cat "$WORK/two.out")"
sub printers -o state="$WORK/one" | grep -qx lumetra-usb || fail "printers did not reach the folder's server"
sub submit -o state="$WORK/one" -d lumetra-usb "$PHOTO" > /dev/null || fail "submit failed"
wait_for 300 sheets_are "$WORK/one/printouts" 1 || fail "the job submitted to the first folder did not print there"
sheets_are "$OTHER_STATE/printouts" 0 || fail "the job printed on the other folder's server"
sub shutdown -o state="$OTHER_STATE" || fail "shutdown of the other folder's server failed"
wait_for 300 gone "$OTHER_PID" || fail "shutdown did not stop the other folder's server"
kill -0 "$FIRST_PID" 2>/dev/null || fail "shutdown of the other folder stopped the first server"
sub printers -o state="$WORK/one" | grep -qx lumetra-scsi || fail "the first server no longer answers"
echo "sub-commands: each reaches the server of its folder"
stop_app
rm -rf "$WORK"
