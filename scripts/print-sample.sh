#!/usr/bin/env bash
# Builds lumetra and the driver set, then prints the bundled sample photo on the
# default printer of a ready-made state in ./out/state; the printed sheets
# land in ./out/state/printouts as PNG files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
# Only what printing needs: the program, which brings the four plug-ins with
# it; the tests and benchmarks are left for scripts/test.sh.
cmake --preset default >/dev/null
cmake --build --preset default --target lumetra
mkdir -p out
exec build/bin/lumetra --state out/state print samples/photo.jpg "$@"
