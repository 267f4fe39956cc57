#!/bin/bash
# A photo printed through IPP leaves the same sheet as `lumetra print` with
# the same options, pixel for pixel (the PNG files are byte for byte equal),
# on both models.
APP="$1"; LUMETRA="$2"; PHOTO="$(realpath "$3")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/app" || exit 1

check() {  # name uri ipp-options -- lumetra-options
    local name="$1" uri="$2"; shift 2
    local ipp=() cli=()
    while [ "$1" != "--" ]; do ipp+=("$1"); shift; done; shift; cli=("$@")
    local before; before=$(sheets "$WORK/app/printouts")
    local job; job=$(submit "$uri" "$PHOTO" "${ipp[@]}")
    [ -n "$job" ] || fail "$name: the printer took no job"
    wait_for 600 job_is "$uri" "$job" completed || fail "$name: job $job did not complete ($(job_value "$uri" "$job" job-state-message))"
    # The printer lays the sheet down as it finishes printing.
    wait_for 100 sheets_are "$WORK/app/printouts" $((before + 1)) || fail "$name: not one new sheet"
    local got; got=$(ls -t "$WORK/app/printouts"/*.png | head -1)
    "$LUMETRA" --state "$WORK/cli-$name" --quiet print "$PHOTO" "${cli[@]}" >/dev/null 2>&1 || fail "$name: lumetra print failed"
    local want; want=$(ls "$WORK/cli-$name/printouts"/*.png | head -1)
    cmp -s "$got" "$want" || fail "$name: the IPP sheet $got differs from lumetra print's $want"
    echo "same sheet: $name"
}

check scsi-defaults "$URI_SCSI" -- --printer scsi
check usb-w-landscape-hard "$URI_USB" -d media=om_w_158x233mm -d orientation=4 -d sharpness=hard -- \
    --printer usb --paper W --landscape --sharpness hard
check scsi-l-two-copies "$URI_SCSI" -d media=om_l_106x158mm -d copies=2 -- --printer scsi --paper L --copies 2
check usb-x-fit "$URI_USB" -d media=om_x_133x182mm -d scaling=fit -- --printer usb --paper X --scaling fit
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
