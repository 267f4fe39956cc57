#!/bin/bash
# The "Property Sheets" link of a printer's web page: following it opens
# the document sheet in the browser front end and sends the browser to its
# private address; what a person confirms there with OK becomes the
# printer's IPP defaults, and Cancel changes nothing.
APP="$1"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
start_app "$WORK/state" || exit 1
page() { curl -s --max-time 60 "http://localhost:$PORT/$1"; }
defaults() { ipptool -tv "$URI_SCSI" "$HERE/printer-defaults.test" 2>/dev/null; }
default_of() { defaults | sed -n "s/^ *$1 ([^)]*) = //p" | head -1; }
# open_sheet: follows the link; sets SHEET to the sheet's address.
open_sheet() {
    SHEET=$(curl -s --max-time 60 -o /dev/null -w '%{http_code} %{redirect_url}' \
                 "http://localhost:$PORT/lumetra-scsi/sheets")
    case "$SHEET" in
        "302 http://127.0.0.1:"*) SHEET="${SHEET#302 }" ;;
        *) fail "the link did not lead to a sheet: $SHEET" ;;
    esac
}
act() {
    local code
    code=$(curl -s --max-time 60 -o "$WORK/act.out" -w '%{http_code}' --data-binary "$1" "${SHEET}action")
    [ "$code" = 200 ] || fail "\"$1\" answered $code: $(cat "$WORK/act.out")"
}
sheet_ended() { [ "$(curl -s --max-time 10 -o /dev/null -w '%{http_code}' "${SHEET}state")" != 200 ]; }

page lumetra-scsi/ | grep -q 'href="/lumetra-scsi/sheets"' || fail "the printer page has no Property Sheets link"
[ "$(default_of lumetra-multi-cut-default)" = none ] || fail "multi-cut is not none at first: $(defaults)"

open_sheet
[ "$(curl -s -o /dev/null -w '%{http_code}' "${SHEET%/*/}/0123456789abcdef0123456789abcdef/state")" = 403 ] ||
    fail "the sheet answers without its token"
# While it is open the link leads to the same sheet.
open_sheet; FIRST="$SHEET"; open_sheet
[ "$SHEET" = "$FIRST" ] || fail "a second sheet opened beside the first"
act "select 1000 W"
act "type 1004 3"
act "click 1002"          # landscape
act "tab Options"
act "select 1048 2 parts"
act "ok"
wait_for 300 sheet_ended || fail "the sheet stayed open after OK"
multi_cut_is() { [ "$(default_of lumetra-multi-cut-default)" = "$1" ]; }
wait_for 300 multi_cut_is 2-parts || fail "multi-cut did not become 2-parts: $(defaults)"
D="$(defaults)"
grep -q "media-default (keyword) = om_w_158x233mm" <<<"$D" || fail "media-default is not W: $D"
grep -q "orientation-requested-default (enum) = landscape" <<<"$D" || fail "orientation is not landscape: $D"
[ "$(grep -c "copies-default (integer)" <<<"$D")" = 1 ] || fail "copies-default is not one value: $D"

# Cancel: nothing changes.
open_sheet
act "select 1000 M"
act "cancel"
wait_for 300 sheet_ended || fail "the sheet stayed open after Cancel"
[ "$(default_of media-default)" = om_w_158x233mm ] || fail "Cancel changed media-default: $(defaults)"
echo "sheet link: OK made W, landscape, 2 parts the defaults; Cancel changed nothing"
rm -rf "$WORK"
