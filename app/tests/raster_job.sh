#!/bin/bash
# PWG raster through the raster callbacks: each page's lines fill the page
# that lumarender renders band by band, and the sheet equals the one
# `lumetra print --scaling fit` makes of the same picture (a raster is a
# document's page, which print-scaling auto fits); a two-page grey
# document makes two sheets.
APP="$1"; LUMETRA="$2"; MAKE="$3"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
"$MAKE" om_w_158x233mm srgb_8 1 "$WORK/page.pwg" "$WORK/page.png" || fail "no test raster"
"$MAKE" om_m_93x133mm sgray_8 2 "$WORK/grey.pwg" "$WORK/grey.png" || fail "no test raster"
start_app "$WORK/app" || exit 1

print_raster() {  # uri file media
    ipptool -tv -f "$2" -d media="$3" "$1" "$HERE/print-raster.test" | sed -n 's/^ *job-id (integer) = //p' | head -1
}

JOB=$(print_raster "$URI_USB" "$WORK/page.pwg" om_w_158x233mm)
[ -n "$JOB" ] || fail "the raster job was not taken"
wait_for 600 job_is "$URI_USB" "$JOB" completed || fail "the raster job did not complete ($(job_value "$URI_USB" "$JOB" job-state-message))"
wait_for 100 sheets_are "$WORK/app/printouts" 1 || fail "not one sheet"
"$LUMETRA" --state "$WORK/cli" --quiet print "$WORK/page.png" --printer usb --paper W --scaling fit >/dev/null 2>&1 || fail "lumetra print failed"
cmp -s "$(ls "$WORK/app/printouts"/*.png)" "$(ls "$WORK/cli/printouts"/*.png)" || fail "the raster sheet differs from lumetra print's"
echo "raster: the same sheet as lumetra print"

JOB=$(print_raster "$URI_SCSI" "$WORK/grey.pwg" om_m_93x133mm)
wait_for 600 job_is "$URI_SCSI" "$JOB" completed || fail "the grey job did not complete ($(job_value "$URI_SCSI" "$JOB" job-state-message))"
wait_for 100 sheets_are "$WORK/app/printouts" 3 || fail "a two-page job did not make two sheets"
[ "$(job_value "$URI_SCSI" "$JOB" job-impressions-completed)" = 2 ] ||
    fail "job-impressions-completed of the two-page job is $(job_value "$URI_SCSI" "$JOB" job-impressions-completed)"
echo "raster: two grey pages, two sheets, two impressions"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
