#!/usr/bin/env bash
# The package installed with dpkg and purged again, with nothing of it left on
# this machine: run under `unshare --mount`, it lays overlays over /etc, /usr
# and /var (their changes go to OVERLAY) and a fresh /run. The maintainer
# scripts make the service's user lumetra, in group lp, whose home is the
# state folder; the service's command, run as that user, serves on loopback
# and logs to standard error; a second install changes nothing; purging
# removes the state folder.
# Usage: unshare --mount installed_package_test.sh DEB OVERLAY PORT
set -euo pipefail
deb=$1 overlay=$2 port=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

mount --make-rprivate /
for dir in etc usr var; do
    mkdir -p "$overlay/$dir-upper" "$overlay/$dir-work"
    mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$overlay/$dir-upper,workdir=$overlay/$dir-work" "/$dir"
done
mount -t tmpfs tmpfs /run

dpkg -i "$deb" >"$overlay/dpkg.log" 2>&1 || { cat "$overlay/dpkg.log"; fail "dpkg -i"; }
id -nG lumetra | tr ' ' '\n' | grep -qx lp || fail "lumetra is not in group lp: $(id lumetra)"
[ "$(stat -c %U /var/lib/lumetra)" = lumetra ] || fail "/var/lib/lumetra is not lumetra's"

# The service's own command line, but on a port of the test's.
command=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/lumetra-app.service)
command=${command/server-port=8631/server-port=$port}
command=${command/log-file=syslog/log-file=-}
setpriv --reuid=lumetra --regid=lumetra --init-groups $command 2>"$overlay/app.log" &
app=$!
for _ in $(seq 1 100); do
    grep -qE "Listening for connections on '[^']*:$port'" "$overlay/app.log" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
grep -qE "Listening for connections on '[^']*:$port'" "$overlay/app.log" ||
    { cat "$overlay/app.log"; fail "the service's command as lumetra does not listen on localhost:$port"; }
kill -TERM "$app"
wait "$app" || true # ended by our signal
[ -f /var/lib/lumetra/spooler.json ] || fail "the service's command kept no state in /var/lib/lumetra"

dpkg -i "$deb" >"$overlay/dpkg.log" 2>&1 || { cat "$overlay/dpkg.log"; fail "dpkg -i a second time"; }
dpkg --purge lumetra >"$overlay/dpkg.log" 2>&1 || { cat "$overlay/dpkg.log"; fail "dpkg --purge"; }
[ ! -e /var/lib/lumetra ] || fail "purging left /var/lib/lumetra"
[ ! -e /usr/bin/lumetra ] || fail "purging left /usr/bin/lumetra"
echo "installed, ran as lumetra, installed again and purged"
