#!/usr/bin/env bash
# --png: the text stays as it is, the picture is a 24-bit PNG, and only --png starts Qt.
set -u
CLI=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
fail() { echo "FAIL $*"; exit 1; }

# A platform that does not exist: any Qt start would abort the text and JSON paths.
QT_QPA_PLATFORM=no-such-platform "$CLI" 2+3*4 > "$dir/text.txt" || fail "text path started Qt"
QT_QPA_PLATFORM=no-such-platform "$CLI" --json 2+3*4 > "$dir/json.txt" || fail "JSON path started Qt"

"$CLI" --png "$dir/s.png" 2+3*4 > "$dir/with-png.txt" || fail "--png exit status $?"
cmp -s "$dir/text.txt" "$dir/with-png.txt" || fail "--png changed the text"
# PNG signature, then IHDR with bit depth 8 and colour type 2 (RGB).
[ "$(od -An -tx1 -j0 -N8 "$dir/s.png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG"
[ "$(od -An -tx1 -j24 -N2 "$dir/s.png" | tr -d ' \n')" = 0802 ] || fail "not 24-bit RGB"

# Under a locale with a decimal comma the picture is of the same numbers as under C.
if locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  "$CLI" --lang ru --png "$dir/c.png" 2.5+1 > /dev/null || fail "--png under C"
  LC_ALL=ru_RU.UTF-8 "$CLI" --lang ru --png "$dir/ru.png" 2.5+1 > /dev/null || fail "--png under ru_RU"
  cmp -s "$dir/c.png" "$dir/ru.png" || fail "the Russian locale changed the numbers of the picture"
fi

"$CLI" --png "$dir/missing/s.png" 1+1 > /dev/null 2> "$dir/err.txt"
rc=$?
[ "$rc" = 1 ] || fail "unwritable picture: exit $rc, expected 1"
grep -q "cannot write" "$dir/err.txt" || fail "unwritable picture: no message"
echo "png tests passed"
