#!/usr/bin/env bash
# Builds the Debian package the Debian way and checks it as it will be used:
# lintian finds no error; unpacked anywhere (dpkg-deb -x into a temporary
# root) its lumetra prints the sample on both simulated printers and its
# lumetra-app serves IPP on loopback and prints; installed and purged (in a
# mount namespace, so that this machine keeps nothing of it) its maintainer
# scripts make and use the service's user; its manual pages format without
# a warning; its service passes systemd-analyze verify and its security
# exposure stays at most 2.0.
#
# The build runs in a copy of the tree, so that nothing lands beside the
# checkout. DEB_BUILD_OPTIONS is nocheck unless set: the tests ran already.
# Usage: packaging/check-package.sh (from anywhere; needs .ci/packages)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

step "dpkg-buildpackage"
mkdir "$work/src"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$work/src"
started=$SECONDS
(cd "$work/src" && DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-"nocheck parallel=$(nproc)"} \
    dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || { tail -50 "$work/build.log"; fail "dpkg-buildpackage"; }
echo "built in $((SECONDS - started)) s"
changes=$(ls "$work"/lumetra_*.changes)
deb=$(ls "$work"/lumetra_*_"$(dpkg --print-architecture)".deb)

step "lintian"
lintian --fail-on error "$changes" ||
    fail "lintian reports an error"

step "unpacked"
root=$work/root
dpkg-deb -x "$deb" "$root"
lumetra=$root/usr/bin/lumetra
sample=$root/usr/share/lumetra/samples/photo.jpg
for printer in scsi usb; do
    "$lumetra" --state "$work/state" --clock virtual print --printer "$printer" --out "$work/sheets-$printer" "$sample"
    compgen -G "$work/sheets-$printer/*.png" >/dev/null || fail "the unpacked lumetra printed no sheet on $printer"
done

# lumetra-app on the first free loopback port of 18850-18899, ended by its pid.
app=$root/usr/bin/lumetra-app
app_pid=""
stop_app() {
    [ -n "$app_pid" ] || return 0
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true # ended by our signal
    app_pid=""
}
trap 'stop_app; cleanup' EXIT
# start_app STATE [-o NAME=VALUE...]: sets port once the server answers IPP there.
start_app() {
    local state=$1
    shift
    for port in $(seq 18850 18899); do
        if ss -Hltn "sport = :$port" | grep -q .; then continue; fi
        "$app" server -o state="$state" -o server-port="$port" "$@" 2>"$work/app-$port.err" &
        app_pid=$!
        for _ in $(seq 1 100); do
            if ipptool -q "ipp://localhost:$port/ipp/print/lumetra-scsi" get-printer-attributes.test 2>/dev/null; then
                return 0
            fi
            kill -0 "$app_pid" 2>/dev/null || break
            sleep 0.1
        done
        stop_app
    done
    return 1
}
start_app "$work/app-state" || fail "the unpacked lumetra-app does not serve IPP on loopback"
ipptool -tq -f "$sample" -d filetype=image/jpeg "ipp://localhost:$port/ipp/print/lumetra-scsi" print-job.test ||
    fail "the unpacked lumetra-app took no job"
for _ in $(seq 1 600); do
    if compgen -G "$work/app-state/printouts/*.png" >/dev/null; then break; fi
    sleep 0.1
done
compgen -G "$work/app-state/printouts/*.png" >/dev/null || fail "the unpacked lumetra-app printed no sheet"
stop_app
echo "lumetra-app on localhost:$port printed the sample"
# The log on standard error, as the journal takes it from a service.
start_app "$work/app-state" -o log-file=- || fail "lumetra-app -o log-file=- does not start"
grep -qE "Listening for connections on '[^']*:$port'" "$work/app-$port.err" ||
    fail "lumetra-app -o log-file=- logs nothing on standard error"
stop_app

step "installed and purged, in a mount namespace of its own"
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    unshare --mount bash "$source_dir/packaging/tests/installed_package_test.sh" "$deb" "$work/overlay" "$port" ||
        fail "the installed package"
else
    echo "skipped: needs root and mount namespaces"
fi

step "manual pages"
for page in "$root"/usr/share/man/man*/*; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    echo "${page#"$root"}"
done

step "systemd-analyze"
unit_dir=""
for dir in lib/systemd/system usr/lib/systemd/system; do
    [ -f "$root/$dir/lumetra-app.service" ] && unit_dir=$dir
done
[ -n "$unit_dir" ] || fail "the package holds no lumetra-app.service"
# The unpacked root has no systemd of its own: the system's units stand in
# for the targets the service is ordered against.
cp -an /lib/systemd/system/. "$root/$unit_dir/"
# verify only warns of a line it cannot read: any word from it fails.
said=$(MANPATH=$root/usr/share/man systemd-analyze verify --root="$root" lumetra-app.service 2>&1) &&
    [ -z "$said" ] || fail "systemd-analyze verify: $said"
systemd-analyze security --offline=yes --root="$root" --threshold=20 lumetra-app.service | tail -1
echo "package checked"
