#!/bin/bash
# What a new user's tools see of the two ready-made printers on a first
# start: each its own printer-id, the one maker in both device IDs, a
# supplies page behind printer-supply-info-uri, the server on both loopback
# addresses and nothing else; and `drivers` without a writable home (as
# the unprivileged user 65534: the test runs as root, as CI does).
APP="$1"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"

# drivers needs no state folder: as an unprivileged user whose home is not there.
chmod 755 "$WORK"; mkdir -p "$WORK/nobody" && chmod 777 "$WORK/nobody"
setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$WORK/no-home" XDG_DATA_HOME= TMPDIR="$WORK/nobody" \
    "$APP" drivers > "$WORK/drivers.txt" 2>&1 || fail "drivers failed without a writable home: $(cat "$WORK/drivers.txt")"
grep -q '^lumetra-dx-scsi "VELDRAN LUMETRA-DX(SCSI)" "MFG:VELDRAN;MDL:LUMETRA;' "$WORK/drivers.txt" ||
    fail "drivers does not list the SCSI model with its maker: $(cat "$WORK/drivers.txt")"
[ ! -e "$WORK/no-home" ] || fail "drivers made a state folder"
echo "drivers: listed without a writable home"

start_app "$WORK/state" || exit 1
ids=""
for uri in "$URI_SCSI" "$URI_USB"; do
    A="$(ipptool -tv "$uri" "$HERE/printer-all.test")"
    id=$(sed -n 's/^ *printer-id (integer) = //p' <<<"$A")
    [ -n "$id" ] && [ "$id" -gt 0 ] || fail "$uri: printer-id is \"$id\" on the first start"
    ids="$ids $id"
    grep -q 'printer-device-id (textWithoutLanguage) = MFG:VELDRAN;MDL:LUMETRA;' <<<"$A" ||
        fail "$uri: the device ID does not name the maker VELDRAN: $(grep printer-device-id <<<"$A")"
    supplies=$(sed -n 's/^ *printer-supply-info-uri (uri) = //p' <<<"$A")
    [ "$(curl -s -o "$WORK/supplies.html" -w '%{http_code}' --max-time 30 "$supplies")" = 200 ] ||
        fail "$uri: printer-supply-info-uri $supplies does not lead to a page"
    grep -q "does not report" "$WORK/supplies.html" || fail "$uri: the supplies page says nothing about supplies"
done
[ "$(tr ' ' '\n' <<<"$ids" | grep . | sort -u | wc -l)" = 2 ] || fail "the printers share a printer-id:$ids"
echo "printers: printer-id$ids, maker VELDRAN, a supplies page each"

# Loopback only, on both addresses by number.
listeners=$(ss -Hltn "sport = :$PORT" | awk '{print $4}' | sort)
[ "$listeners" = "$(printf '127.0.0.1:%s\n[::1]:%s' "$PORT" "$PORT" | sort)" ] ||
    fail "the server listens on more or less than loopback: $listeners"
[ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 "http://[::1]:$PORT/")" = 200 ] || fail "[::1] does not answer"
echo "listening: 127.0.0.1 and [::1] only"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
