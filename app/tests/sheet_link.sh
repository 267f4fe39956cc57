#!/bin/bash
# The "Property Sheets" link of a printer's web page: following it opens
# the document sheet in the browser front end and sends the browser to its
# private address; what a person confirms there with OK becomes the
# printer's IPP defaults before the sheet's page says it closed, and Cancel
# changes nothing. Only the user the app runs as may open it.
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
# session_end: what the sheet's page learns when the sheet has ended, as the
# page waits for it (each answer names the version it has seen).
session_end() {
    local seen=0 reply
    for _ in $(seq 1 20); do
        reply=$(curl -s --max-time 30 "${SHEET}session?seen=$seen") || return 1
        case "$reply" in *'"kind":'*) echo "$reply"; return 0 ;; esac
        seen=$(sed -n 's/.*"version":\([0-9]*\).*/\1/p' <<<"$reply")
    done
    return 1
}

page lumetra-scsi/ | grep -q 'href="/lumetra-scsi/sheets"' || fail "the printer page has no Property Sheets link"
[ "$(default_of lumetra-multi-cut-default)" = none ] || fail "multi-cut is not none at first: $(defaults)"

# Another local user is not the app's user: no sheet for them.
if [ "$(id -u)" = 0 ]; then
    code=$(setpriv --reuid=12345 --regid=12345 --clear-groups \
           curl -s --max-time 60 -o /dev/null -w '%{http_code}' "http://localhost:$PORT/lumetra-scsi/sheets")
    [ "$code" = 403 ] || fail "another user was given a sheet: $code"
else
    echo "not root: the refusal of another user is not tried"
fi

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
END="$(session_end)" || fail "the sheet's page was not told how it ended"
# A sheet whose page was told it ended is not given again, even while its
# program still runs.
ENDED="$SHEET"; open_sheet; NEXT="$SHEET"; SHEET="$ENDED"
[ "$NEXT" != "$ENDED" ] || fail "the link led to the sheet that had ended"
grep -qF '"kind":"stored"' <<<"$END" && grep -qF '"detail":"lumetra-scsi"' <<<"$END" ||
    fail "the page was not told the settings were stored: $END"
grep -qF "\"back\":\"http://localhost:$PORT/lumetra-scsi\"" <<<"$END" ||
    fail "the page has no way back to the printer's page: $END"
# Stored before the page said so: the defaults are there at once.
D="$(defaults)"
grep -q "lumetra-multi-cut-default (keyword) = 2-parts" <<<"$D" ||
    fail "the page said stored before the defaults were: $D"
wait_for 300 sheet_ended || fail "the sheet stayed open after OK"
SHEET="$NEXT"
grep -q "media-default (keyword) = om_w_158x233mm" <<<"$D" || fail "media-default is not W: $D"
grep -q "orientation-requested-default (enum) = landscape" <<<"$D" || fail "orientation is not landscape: $D"
[ "$(grep -c "copies-default (integer)" <<<"$D")" = 1 ] || fail "copies-default is not one value: $D"

# Cancel: nothing changes.
act "select 1000 M"
act "cancel"
END="$(session_end)" || fail "the sheet's page was not told how it ended"
grep -qF '"kind":"cancelled"' <<<"$END" || fail "the page was not told of the Cancel: $END"
wait_for 300 sheet_ended || fail "the sheet stayed open after Cancel"
[ "$(default_of media-default)" = om_w_158x233mm ] || fail "Cancel changed media-default: $(defaults)"
echo "sheet link: OK made W, landscape, 2 parts the defaults before the page said so; Cancel changed nothing"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
