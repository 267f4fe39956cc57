#!/usr/bin/env bash
# Draws the pictures of the property sheets in docs/images with the window
# model, in English and Japanese: the Paper page, the Color Adjust page and
# the Fine Adjust dialog, each with a few settings changed. The graph's
# points are pressed at pixels of the graph (its place from `dump`).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target lumetra lumaui lumarender lumaport lumalangmon >/dev/null
state=$(mktemp -d)
shots=$(mktemp -d)
trap 'rm -rf "$state" "$shots"' EXIT
lumetra() { build/bin/lumetra --state "$state" "$@"; }

for lang in en ja; do
  suffix=$([ "$lang" = en ] && echo "" || echo "-$lang")
  # The graph's left and top edges in the dialog's client pixels.
  read -r left top < <(printf 'tab 2\nclick 1076\ndump\ncancel\ncancel\n' |
    lumetra properties --lang "$lang" --script - |
    sed -n 's/.*"id":1027,[^}]*"rect":\[\([0-9]*\),\([0-9]*\),.*/\1 \2/p')
  at() { echo "$((left + $1)) $((top + 255 - $2))"; }  # input, output -> pixels
  # Cancelled at the end: exit code 2.
  lumetra properties --lang "$lang" --shots "$shots" --script - <<SCRIPT >/dev/null || [ $? -eq 2 ]
select 1000 #2
click 1002
type 1004 3
shot paper-page$suffix
tab 2
click 1091
type 1149 40
slide 1151 2
type 1112 -20
shot colour-adjust-page$suffix
click 1076
click 1013
click 1014
mouse down $(at 64 128)
mouse move $(at 64 150)
mouse up $(at 64 150)
select 1018 #1
mouse down $(at 50 50)
mouse up $(at 50 50)
shot fine-adjust$suffix
cancel
cancel
SCRIPT
done
cp "$shots"/*.png docs/images/
ls "$shots"
