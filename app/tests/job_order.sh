#!/bin/bash
# Jobs print in the order they came: ten Print-Jobs sent 15 ms apart to one
# printer print first in, first out (PAPPL 1.3 alone starts the newest
# waiting job first). Each job's sheet is known by its sharpness definition.
APP="$1"; PHOTO="$(realpath "$2")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/app" || exit 1
mkdir -p "$WORK/ids"
CLIENTS=()
for i in $(seq 0 9); do
    submit_marked "$URI_SCSI" "$PHOTO" "$i" 0 > "$WORK/ids/$i" &
    CLIENTS+=($!)
    sleep 0.015
done
wait "${CLIENTS[@]}"
for i in $(seq 0 9); do [ -n "$(cat "$WORK/ids/$i")" ] || fail "job $i was not taken"; done
wait_for 900 sheets_are "$WORK/app/printouts" 10 || fail "not ten sheets ($(sheets "$WORK/app/printouts"))"
# The order they came in: by job id; the order they printed in: by sheet.
CAME=$(for i in $(seq 0 9); do echo "$(cat "$WORK/ids/$i") $i"; done | sort -n | cut -d' ' -f2 | tr '\n' ' ')
PRINTED=$(sheet_marks "$WORK/app/printouts" | cut -d' ' -f1 | tr '\n' ' ')
[ "$PRINTED" = "$CAME" ] || fail "the jobs came as [$CAME] but printed as [$PRINTED]"
echo "ten jobs printed in the order they came: $PRINTED"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
