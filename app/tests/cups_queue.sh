#!/bin/bash
# lumetra-app as a Linux user meets it: a private cupsd with driverless
# queues (lpadmin -m everywhere) on both printers, printing with lp and
# waiting with lpstat. Copies, the queue's default paper, documents placed
# whole, the paper and scaling chosen with -o, a driver option set as the
# printer's default, paper empty and the refill, and a job cancelled.
APP="$1"; EXTENT="$2"; PHOTO="$(realpath "$3")"; SCENARIOS="$(realpath "$4")"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
. "$(dirname "$0")/cups_harness.sh"
PDF="$HERE/document-a4.pdf"; TEXT="$HERE/document.txt"
start_cupsd || exit 1
start_app "$WORK/app" -o scenario="$SCENARIOS/scsi-paper-empty-mid-job.json" -o retry-interval=1500 || exit 1
OUT="$WORK/app/printouts"

# The answer CUPS asks for holds the driver's own attributes.
ipptool -tv "$URI_USB" "$HERE/printer-all.test" | grep -q "lumetra-multi-cut-supported (1setOf keyword) = none,2-parts,3-parts" ||
    fail "all,media-col-database has no lumetra-multi-cut-supported"
add_queue U "$URI_USB" || fail "lpadmin would not add the queue"
add_queue S "$URI_SCSI" || fail "lpadmin would not add the SCSI queue"
# The queue's default paper is one of its choices.
lpoptions -p U -l | grep '^PageSize' | tr ' ' '\n' | grep -qx '\*93x133mm' ||
    fail "the queue marks no default paper: $(lpoptions -p U -l | grep '^PageSize')"
echo "queue: the lumetra-* attributes offered, default paper 93x133mm"

# print_sheet NAME QUEUE FILE [lp options...]: prints and waits; SHEET is the new sheet.
print_sheet() {
    local name="$1" queue="$2" file="$3"; shift 3
    local before; before=$(sheets "$OUT")
    local job; job=$(print_to "$queue" "$file" "$@")
    [ -n "$job" ] || fail "$name: lp took no job"
    wait_for 1200 cups_job_is "$queue" "$job" completed || fail "$name: $queue-$job did not complete: $(cups_job_state "$queue" "$job")"
    wait_for 100 sheets_are "$OUT" $((before + 1)) || fail "$name: not one new sheet"
    SHEET=$(ls -t "$OUT"/*.png | head -1)
}
side() { grep -o "\"$2\": [^,]*" "${1%.png}.json" | head -1 | sed 's/.*: //'; }
# inside NAME MARGIN [ASPECT]: the ink keeps MARGIN pixels from every edge
# of the sheet, and its box has the proportions ASPECT (short side over long
# side, the printer may turn a page) within 2 %.
inside() {
    local name="$1" margin="$2" aspect="${3:-}"
    read -r w h l t r b < <("$EXTENT" "$SHEET") || fail "$name: the sheet cannot be read"
    [ "$l" != none ] || fail "$name: a blank sheet"
    { [ "$l" -ge "$margin" ] && [ "$t" -ge "$margin" ] && [ $((w - r)) -ge "$margin" ] && [ $((h - b)) -ge "$margin" ]; } ||
        fail "$name: cut off, the ink reaches the edge ($w x $h sheet, ink $l,$t-$r,$b)"
    [ -z "$aspect" ] || awk -v a="$aspect" -v w=$((r - l)) -v h=$((b - t)) 'BEGIN { d = (w < h ? w / h : h / w) / a; exit !(d > 0.98 && d < 1.02) }' ||
        fail "$name: the page lost its proportions ($((r - l)) x $((b - t)) for $aspect)"
    echo "$name: whole on the sheet ($w x $h, ink $l,$t-$r,$b)"
}

# Copies reach the printer: one sheet printed twice.
print_sheet copies U "$PHOTO" -n 2
[ "$(side "$SHEET" copies)" = 2 ] || fail "copies: the sheet says copies $(side "$SHEET" copies)"
echo "copies: lp -n 2 printed the photo twice"

# An A4 document with no options: whole on the default paper, in its white margin.
print_sheet a4 U "$PDF"
inside a4-default 20 0.7071
# A text file: every line's first letter on the paper.
print_sheet text U "$TEXT"
inside text 20
# The paper and the scaling chosen with -o.
print_sheet a4-w-fit U "$PDF" -o media=158x233mm.Borderless -o print-scaling=fit
inside a4-w-fit 0 0.7071
[ "$(side "$SHEET" headDots)" = 1892 ] || fail "a4-w-fit: not on W paper ($(side "$SHEET" headDots) dots)"
print_sheet a4-w-fill U "$PDF" -o media=158x233mm.Borderless -o print-scaling=fill
read -r w h l t r b < <("$EXTENT" "$SHEET")
[ "$t" -le 1 ] && [ $((h - b)) -le 1 ] || fail "a4-w-fill: the page does not fill the paper's length (ink $l,$t-$r,$b of $w x $h)"
echo "a4-w-fill: the page fills the paper"
print_sheet a4-w-none U "$PDF" -o media=158x233mm.Borderless -o print-scaling=none
# Unscaled: the red square of an inch is 304 dots a side at 304 dpi.
read -r w h l t r b < <("$EXTENT" "$SHEET" red)
[ "$l" != none ] && [ $((r - l)) -ge 300 ] && [ $((r - l)) -le 308 ] && [ $((b - t)) -ge 300 ] && [ $((b - t)) -le 308 ] ||
    fail "a4-w-none: not the A4 page unscaled (its inch square is $l,$t-$r,$b)"
echo "a4-w-none: the page unscaled, its inch 304 dots"

# The driver's own options are the printer's defaults, as the web "Printing
# Defaults" page sets them; CUPS forwards no vendor option from lp.
ipptool -q -d value=2-parts "$URI_USB" "$HERE/set-multi-cut-default.test" || fail "the multi-cut default was refused"
print_sheet multi-cut U "$PHOTO" -o media=158x233mm.Borderless
[ "$(side "$SHEET" cuts)" != "[]" ] || fail "multi-cut: the printer's default 2-parts made no cut"
ipptool -q -d value=none "$URI_USB" "$HERE/set-multi-cut-default.test" || fail "the multi-cut default was refused"
echo "multi-cut: the printer's default reaches jobs from CUPS"

# Paper empty on the SCSI printer, then refilled: the CUPS job finishes.
before=$(sheets "$OUT")
JOB=$(print_to S "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "paper empty: the printer never showed media-empty"
cups_shows_empty() { lpstat -l -p S > "$WORK/empty.txt" && grep -q media-empty "$WORK/empty.txt"; }
wait_for 300 cups_shows_empty || fail "paper empty: CUPS does not show it: $(lpstat -l -p S)"
wait_for 1200 cups_job_is S "$JOB" completed || fail "paper empty: S-$JOB did not complete after the refill"
wait_for 100 sheets_are "$OUT" $((before + 1)) || fail "paper empty: not one sheet after the refill"
echo "paper empty: lpstat showed \"$(grep media-empty "$WORK/empty.txt" | sed 's/^[[:space:]]*//')\", the job finished after the refill"
stop_app

# Cancelled in the middle: paper empty stays, the CUPS job is cancelled.
start_app "$WORK/cancel" -o scenario="$SCENARIOS/scsi-paper-empty-stays.json" -o retry-interval=300 || exit 1
lpadmin -p S -v "$URI_SCSI" || fail "the SCSI queue would not move to the new server"
JOB=$(print_to S "$PHOTO")
wait_for 300 reasons_have "$URI_SCSI" media-empty || fail "cancel: the printer never showed media-empty"
APP_JOB=$(ipptool -tv "$URI_SCSI" "$HERE/printer-jobs.test" | sed -n 's/^ *job-id (integer) = //p' | head -1)
cancel "S-$JOB" || fail "cancel: CUPS refused the cancel"
wait_for 300 job_is "$URI_SCSI" "$APP_JOB" canceled || fail "cancel: the printer's job is $(job_value "$URI_SCSI" "$APP_JOB" job-state)"
wait_for 300 cups_job_is S "$JOB" canceled || fail "cancel: CUPS's job is $(cups_job_state S "$JOB")"
[ "$(sheets "$WORK/cancel/printouts")" -eq 0 ] || fail "cancel: a cancelled job printed a sheet"
echo "cancel: the job cancelled on the printer, no sheet"
stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
