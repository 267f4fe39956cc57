#!/bin/bash
# print-scaling through IPP as PWG 5100.16 defines it, seen on the sheet: a
# 400 × 300 photo with a black frame on borderless M paper (a landscape
# page of 1589 × 1111 dots): none and auto-fit print it 400 × 300 dots,
# fit as large as the page allows, fill and auto cover the page. An A4 PDF
# unscaled prints its inch square 304 dots a side; fitted it keeps its
# proportions.
APP="$1"; EXTENT="$2"; WORK="$(mktemp -d)"
. "$(dirname "$0")/app_harness.sh"
FRAME="$HERE/frame-400x300.png"; PDF="$HERE/document-a4.pdf"
start_app "$WORK/app" || exit 1
OUT="$WORK/app/printouts"

# print NAME FILE FORMAT MEDIA SCALING [ORIENTATION]: waits for the sheet; SHEET is it.
print() {
    local name="$1" file="$2" format="$3" media="$4" scaling="$5" orientation="${6:-4}"
    local before; before=$(sheets "$OUT")
    local job; job=$(submit "$URI_USB" "$file" -d format="$format" -d media="$media" -d scaling="$scaling" -d orientation="$orientation")
    [ -n "$job" ] || fail "$name: the printer took no job"
    wait_for 600 job_is "$URI_USB" "$job" completed || fail "$name: job $job did not complete ($(job_value "$URI_USB" "$job" job-state-message))"
    wait_for 100 sheets_are "$OUT" $((before + 1)) || fail "$name: not one new sheet"
    SHEET=$(ls -t "$OUT"/*.png | head -1)
}
# box NAME [red]: W H of the ink (or red) box, the short side first; FULL: the sheet's, likewise.
box() {
    read -r w h l t r b < <("$EXTENT" "$SHEET" ${2:-}) || fail "$1: the sheet cannot be read"
    [ "$l" != none ] || fail "$1: nothing printed"
    local bw=$((r - l)) bh=$((b - t))
    [ "$bw" -le "$bh" ] && BOX="$bw $bh" || BOX="$bh $bw"
    [ "$w" -le "$h" ] && FULL="$w $h" || FULL="$h $w"
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }
expect_box() {  # name short long tolerance
    local s l; read -r s l <<<"$BOX"
    near "$s" "$2" "$4" && near "$l" "$3" "$4" || fail "$1: the ink is $BOX, not $2 $3"
    echo "$1: $BOX"
}

for scaling in none auto-fit; do
    print "photo-$scaling" "$FRAME" image/png om_m_93x133mm "$scaling"
    box "photo-$scaling"; expect_box "photo-$scaling" 300 400 1
done
print photo-fit "$FRAME" image/png om_m_93x133mm fit
box photo-fit; read -r fs fl <<<"$FULL"; expect_box photo-fit "$fs" $((fs * 4 / 3)) 3
for scaling in fill auto; do
    print "photo-$scaling" "$FRAME" image/png om_m_93x133mm "$scaling"
    box "photo-$scaling"; read -r fs fl <<<"$FULL"; expect_box "photo-$scaling" "$fs" "$fl" 0
done

print pdf-none "$PDF" application/pdf om_w_158x233mm none 3
box pdf-none red; expect_box pdf-none 304 304 3
print pdf-fit "$PDF" application/pdf om_w_158x233mm fit 3
box pdf-fit; read -r s l <<<"$BOX"
awk -v s="$s" -v l="$l" 'BEGIN { d = s / l / 0.7071; exit !(d > 0.98 && d < 1.02) }' || fail "pdf-fit: the page lost its proportions: $BOX"
echo "pdf-fit: $BOX, the proportions of A4"

stop_app  # the server writes into WORK until it ends
rm -rf "$WORK"
