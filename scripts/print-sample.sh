#!/usr/bin/env bash
# Builds lumetra if needed, then prints the bundled sample photo on the
# default printer of a ready-made state in ./out/state; the printed sheets
# land in ./out/state/printouts as PNG files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
if [ ! -x build/bin/lumetra ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default
fi
mkdir -p out
exec build/bin/lumetra --state out/state print samples/photo.jpg "$@"
