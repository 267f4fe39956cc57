#!/usr/bin/env bash
# Installs the Debian packages of .ci/packages that are missing, and never
# upgrades one that is there. As root it installs them; otherwise it says
# which command to run.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
while read -r package; do
  [ -n "$package" ] || continue
  # Removed packages whose configuration stayed behind are known to dpkg too.
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done < .ci/packages
# Debian's nodejs comes without npm, which is the package npm; a nodejs from
# elsewhere brings its own npm and conflicts with it.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing the build's packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends --no-upgrade "${missing[@]}" >/dev/null
else
  echo "missing packages; install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
