#!/usr/bin/env bash
# The tree `cmake --install` lays out, put somewhere else than its prefix
# (DESTDIR), works from there: the programs find the platform library and the
# plug-ins from their own place, not from the build folder. It prints the
# sample on both simulated printers, and the About box names the version of
# each plug-in file, which it reads from the file's own path.
# Usage: installed_tree_test.sh BUILD_DIR BINDIR DATADIR
set -euo pipefail
build=$1 bindir=$2 datadir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
lumetra=$root$bindir/lumetra
[[ -x $lumetra ]] || { echo "FAIL: no $lumetra"; exit 1; }

# The platform library comes from the installed tree.
platform=$(ldd "$lumetra" | awk '/libluma-platform/ { print $3 }')
[[ $platform == "$root"/* ]] || { echo "FAIL: lumetra loads $platform"; exit 1; }

passed=0 failed=0
for printer in scsi usb; do
    out=$work/sheets-$printer
    if "$lumetra" --state "$work/state" --clock virtual --quiet print --printer "$printer" --out "$out" \
        "$root$datadir/lumetra/samples/photo.jpg" && compgen -G "$out/*.png" >/dev/null; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: the installed lumetra printed no sheet on the $printer printer"
    fi
done
printf 'click 1003\ndump\nok\ncancel\n' >"$work/about.txt"
about=$("$lumetra" --state "$work/state" properties --script "$work/about.txt" -o "$work/record" || true)
for plugin in lumaui lumarender lumaport lumalangmon; do
    if grep -Eq "\"$plugin\\.DLL +\([0-9]+(\.[0-9]+){3}\) \"" <<<"$about"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: the About box shows no version of $plugin"
    fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
