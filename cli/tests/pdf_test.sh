#!/usr/bin/env bash
# --pdf: an A4 PDF of the exercise-book sheet whose formulas are text, one notebook page a
# PDF page; in the batch mode every expression of the input on one sheet, in order.
set -u
CLI=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
fail() { echo "FAIL $*"; exit 1; }
command -v pdfinfo >/dev/null || { echo "skipped: poppler-utils are needed"; exit 77; }

"$CLI" --lang ru --pdf "$dir/one.pdf" 2+3*4 > "$dir/with-pdf.txt" || fail "--pdf exit status $?"
"$CLI" --lang ru 2+3*4 | cmp -s - "$dir/with-pdf.txt" || fail "--pdf changed the text"
pdfinfo "$dir/one.pdf" > "$dir/info" || fail "not a PDF"
grep -q '^Pages: *1$' "$dir/info" || fail "one example, one page: $(grep Pages "$dir/info")"
grep -q '^Page size: *595 x 842 pts (A4)' "$dir/info" || fail "not A4: $(grep 'Page size' "$dir/info")"
# The formulas are text: the answer can be found and copied.
pdftotext "$dir/one.pdf" - | grep -q 'Ответ: 14' || fail "the answer is not text in the PDF"
# The look of the sheet: blue grid and the red margin line on the rendered page.
pdftoppm -r 30 "$dir/one.pdf" "$dir/page"
python3 - "$dir/page-1.ppm" <<'PY' || fail "no grid or margin line on the page"
import sys
data = open(sys.argv[1], "rb").read()
magic, w, h, depth, pixels = data.split(maxsplit=4)
colours = set()
for i in range(0, int(w) * int(h) * 3, 3):
    r, g, b = pixels[i:i + 3]
    if r > 200 and g < 80 and b < 80: colours.add("red")
    if b > 200 and r < 215 and g < 230: colours.add("blue")
sys.exit(0 if colours == {"red", "blue"} else 1)
PY

# A worksheet from a file of problems: ten expressions, one sheet, answers in input order.
printf '%s\n' "2+3*4" "1//3+1//6" "x^2-5x+6=0" "156/12" "sin(30)+cos(60)" "(1+1//2)/(2-1//3)" \
  "2x+3=7" "" "2root16+2root9" "2^10-1000" "1234+5678" > "$dir/problems.txt"
"$CLI" --lang ru --pdf "$dir/ten.pdf" - < "$dir/problems.txt" > "$dir/ten.txt" || fail "batch --pdf exit status $?"
[ "$(grep -c . "$dir/ten.txt")" = 10 ] || fail "batch: not ten results printed"
pdftotext "$dir/ten.pdf" - | tr -d '\f' | grep '^Выражение:' > "$dir/ten-expressions"
[ "$(wc -l < "$dir/ten-expressions")" = 10 ] || fail "batch: not ten examples in the PDF"
pdftotext "$dir/ten.pdf" - | grep -q 'Ответ: 7' || fail "batch: the answer of 2root16+2root9 is missing"
pages=$(pdfinfo "$dir/ten.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 2 ] || fail "batch: ten solutions on $pages page"

# Two notebook pages side by side on a landscape page, as the printout has them.
"$CLI" --lang ru --pdf "$dir/two.pdf" --pdf-pages 2 - < "$dir/problems.txt" > /dev/null || fail "--pdf-pages 2 exit status $?"
twoUp=$(pdfinfo "$dir/two.pdf" | sed -n 's/^Pages: *//p')
[ "$twoUp" = $(( (pages + 1) / 2 )) ] || fail "two up: $twoUp pages for $pages notebook pages"
pdfinfo "$dir/two.pdf" | grep -q '^Page size: *842 x 595 pts' || fail "two up: not landscape A4"

"$CLI" --lang ru --pdf "$dir/missing/s.pdf" 1+1 > /dev/null 2> "$dir/err.txt"
rc=$?
[ "$rc" = 1 ] || fail "unwritable PDF: exit $rc, expected 1"
grep -q "cannot write" "$dir/err.txt" || fail "unwritable PDF: no message"
echo "pdf tests passed"
