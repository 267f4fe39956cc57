#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
# The browser tests drive Debian's chromium with playwright-core from npm;
# no browser is downloaded.
if [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
