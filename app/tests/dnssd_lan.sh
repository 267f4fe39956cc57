#!/bin/bash
# Sharing with phones: lumetra-app with listen=lan in one network namespace,
# browsed from another, the two joined by a veth pair with addresses of
# their own. Each namespace has a private system bus and avahi-daemon (with
# its own /run, so that the two daemons' pid files do not meet). From the
# other side DNS-SD lists both printers as _ipp._tcp with the _print and
# _universal subtypes, and as _ipps._tcp, with their TXT records; a photo
# prints without a password, and the web pages that change anything ask
# for one.
# Needs root (namespaces); every daemon ends by its process id and the
# namespaces are deleted.
APP="$1"; PHOTO="$(realpath "$2")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
NS_A="luma-a$$"; NS_B="luma-b$$"; VETH_A="lva$$"; VETH_B="lvb$$"
ADDR_A=10.213.57.1; ADDR_B=10.213.57.2; APP_PORT=8631
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    done
    ip netns del "$NS_A" 2>/dev/null
    ip netns del "$NS_B" 2>/dev/null
}
trap cleanup EXIT

ip netns add "$NS_A" && ip netns add "$NS_B" || fail "network namespaces cannot be made here"
ip link add "$VETH_A" type veth peer name "$VETH_B" &&
    ip link set "$VETH_A" netns "$NS_A" && ip link set "$VETH_B" netns "$NS_B" &&
    ip -n "$NS_A" addr add "$ADDR_A/24" dev "$VETH_A" && ip -n "$NS_B" addr add "$ADDR_B/24" dev "$VETH_B" &&
    ip -n "$NS_A" link set "$VETH_A" up && ip -n "$NS_B" link set "$VETH_B" up &&
    ip -n "$NS_A" link set lo up && ip -n "$NS_B" link set lo up || fail "the veth pair cannot be made"

# side NAME VETH: a private system bus and avahi-daemon for namespace NAME.
side() {
    local name="$1" ns="$2" veth="$3"
    cat > "$WORK/bus-$name.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WORK/bus-$name</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
BUS
    cat > "$WORK/avahi-$name.conf" <<AVAHI
[server]
host-name=lumetra-test-$name
use-ipv4=yes
use-ipv6=no
allow-interfaces=$veth
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
AVAHI
    dbus-daemon --config-file="$WORK/bus-$name.conf" --nofork --nopidfile >"$WORK/dbus-$name.out" 2>&1 &
    PIDS+=($!)
    wait_for 50 test -S "$WORK/bus-$name" || fail "the private bus $name did not start: $(cat "$WORK/dbus-$name.out")"
    # ip netns exec gives the daemon a mount namespace of its own: its /run
    # (pid file, socket) is a fresh tmpfs there.
    ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus-$name" sh -c \
        "mount -t tmpfs tmpfs /run && exec avahi-daemon -f '$WORK/avahi-$name.conf' --no-drop-root --no-chroot --no-rlimits" \
        >"$WORK/avahi-$name.out" 2>&1 &
    PIDS+=($!)
    avahi_up() { grep -q "Server startup complete" "$WORK/avahi-$name.out"; }
    wait_for 100 avahi_up || fail "avahi-daemon $name did not start: $(cat "$WORK/avahi-$name.out")"
}
side a "$NS_A" "$VETH_A"
side b "$NS_B" "$VETH_B"
in_b() { ip netns exec "$NS_B" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus-b" "$@"; }

# The app in A, sharing; its own port is free in its own namespace, and its
# sub-commands' socket (/run/lumetra-app.sock for root) in a /run of its own.
mkdir -p "$WORK/tmp"
ip netns exec "$NS_A" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus-a" TMPDIR="$WORK/tmp" sh -c \
    "mount -t tmpfs tmpfs /run && exec '$APP' server -o listen=lan -o server-port=$APP_PORT -o state='$WORK/state'" \
    >"$WORK/app.out" 2>&1 &
PIDS+=($!)
URI="ipp://$ADDR_A:$APP_PORT/ipp/print/lumetra-usb"
app_up() { in_b ipptool -q "$URI" get-printer-attributes.test 2>/dev/null; }
wait_for 300 app_up || fail "lumetra-app is not reachable from the other namespace: $(cat "$WORK/app.out")"

# browse TYPE: the resolved services, one line each.
browse() { in_b timeout 20 avahi-browse -rtp "$1" 2>/dev/null | grep '^=' > "$WORK/browse.txt"; }
both_listed() { browse "$1" && grep -q ';lumetra-scsi;' "$WORK/browse.txt" && grep -q ';lumetra-usb;' "$WORK/browse.txt"; }
for type in _ipp._tcp _print._sub._ipp._tcp _universal._sub._ipp._tcp _ipps._tcp; do
    wait_for 10 both_listed "$type" || fail "DNS-SD does not list both printers as $type: $(cat "$WORK/browse.txt")"
    echo "DNS-SD: both printers as $type"
done
browse _ipp._tcp
for printer in "lumetra-usb;.*\"ty=VELDRAN LUMETRA-DX(LPT/USB)\"" "lumetra-scsi;.*\"ty=VELDRAN LUMETRA-DX(SCSI)\""; do
    line=$(grep "$printer" "$WORK/browse.txt") || fail "no TXT record with $printer: $(cat "$WORK/browse.txt")"
    for txt in "$ADDR_A;$APP_PORT;" '"rp=ipp/print/lumetra-' '"pdl=[^"]*image/urf' '"pdl=[^"]*image/jpeg' \
               '"URF=[^"]*RS304' '"Color=T"' '"Duplex=F"' '"kind=photo'; do
        grep -q "$txt" <<<"$line" || fail "the TXT record lacks $txt: $line"
    done
done
echo "DNS-SD: TXT rp, ty, pdl, URF, Color, Duplex, kind for both"

# Printing needs no password; the pages that change anything ask for one.
JOB=$(in_b ipptool -tv -f "$PHOTO" -d media=om_m_93x133mm -d orientation=3 -d copies=1 -d sharpness=normal \
          -d scaling=auto "$URI" "$HERE/print-photo.test" | sed -n 's/^ *job-id (integer) = //p' | head -1)
[ -n "$JOB" ] || fail "a photo from the network was refused"
job_done() { [ "$(in_b ipptool -tv -d job_id="$JOB" "$URI" "$HERE/job-state.test" 2>/dev/null |
                 sed -n 's/^ *job-state ([^)]*) = //p')" = completed ]; }
wait_for 600 job_done || fail "the job from the network did not complete"
wait_for 100 sheets_are "$WORK/state/printouts" 1 || fail "the job from the network left no sheet"
echo "printing from the network: no password, one sheet"
for page in lumetra-usb/printing lumetra-usb/media lumetra-scsi/sheets; do
    answer=$(in_b curl -k -s -L -o /dev/null -w '%{http_code} %header{www-authenticate}' --max-time 60 \
                 "http://$ADDR_A:$APP_PORT/$page")
    [ "$answer" = '401 Basic realm="LUMETRA-DX"' ] || fail "/$page does not ask for a password: $answer"
done
in_b ipptool -q -d value=2-parts "$URI" "$HERE/set-multi-cut-default.test" &&
    fail "Set-Printer-Attributes from the network was taken without a password"
[ "$(in_b curl -s -o /dev/null -w '%{http_code}' --max-time 60 "http://$ADDR_A:$APP_PORT/lumetra-usb/")" = 200 ] ||
    fail "the printer's status page is not open to read"
echo "the pages that change anything and Set-Printer-Attributes ask for a password"
# The TLS key is the app's own, in its state folder.
ls "$WORK/state/app/ssl/"*.key >/dev/null 2>&1 || fail "no TLS key in the state folder"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
