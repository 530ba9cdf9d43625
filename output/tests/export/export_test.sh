#!/usr/bin/env bash
# export_test.sh latex|mathml CLI FORMULA_EXPORT WORK_DIR
# Collects the LaTeX (or MathML) of every formula of the box-tree goldens, of every
# solution the CLI golden test asks for (its run goes through a wrapper that asks for the
# same solution in the language too) and of every graphic golden solution; then parses them:
# LaTeX with KaTeX (installed from npm into WORK_DIR once; skipped without node or npm),
# MathML with Python's XML parser.
set -u
lang=$1 CLI=$2 EXPORT=$3 WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
SKIP=77

if [ "$lang" = latex ]; then
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "skipped: node and npm are needed for the KaTeX check"; exit $SKIP
  fi
  KATEX="$WORK/katex/node_modules/katex"
  if [ ! -f "$KATEX/package.json" ]; then
    mkdir -p "$WORK/katex"
    if ! timeout 120 npm install --prefix "$WORK/katex" --no-audit --no-fund --silent katex@0.16 >/dev/null 2>&1; then
      echo "skipped: KaTeX could not be installed from npm"; exit $SKIP
    fi
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
corpus="$tmp/corpus"
: > "$corpus"

# 1. Every construction of the typesetter: the markup on the first line of each box-tree golden.
for f in "$ROOT"/output/tests/golden/*.txt; do head -n 1 "$f"; done > "$tmp/markup"
if [ "$lang" = latex ]; then "$EXPORT" < "$tmp/markup"; else "$EXPORT" --mathml < "$tmp/markup"; fi >> "$corpus"

# 2. The CLI golden test, run through a wrapper that also exports each solution it asks for.
cat > "$tmp/cli" <<WRAP
#!/usr/bin/env bash
"$CLI" "\$@"; rc=\$?
case " \$* " in *" --help "*|*" -h "*|*" --version "*) exit \$rc ;; esac
args=(); for a in "\$@"; do [ "\$a" = --json ] || args+=("\$a"); done
out=\$("$CLI" --$lang "\${args[@]}" 2>/dev/null) && printf '%s\n' "\$out" >> "$corpus"
exit \$rc
WRAP
chmod +x "$tmp/cli"
if ! bash "$ROOT/cli/tests/cli_test.sh" "$tmp/cli" > "$tmp/cli.log"; then
  cat "$tmp/cli.log"; echo "FAIL: the CLI golden test fails through the wrapper"; exit 1
fi

# 3. The graphic golden solutions.
sed -n 's/^ *{"[a-z_]*", "\(.*\)", sm\([A-Za-z]*\)},.*/\2 \1/p' \
  "$ROOT/output/tests/graphic_golden_test.cpp" | while read -r mode expr; do
  case "$mode" in InColumns) m=columns ;; InCommonFractions) m=fractions ;; *) m=default ;; esac
  "$CLI" --$lang --mode "$m" -- "$expr" >> "$corpus"
done

if grep -q '^! ' "$corpus"; then grep '^! ' "$corpus"; echo "FAIL: markup that does not parse"; exit 1; fi
echo "$(wc -l < "$corpus") formulas collected"
if [ "$lang" = latex ]; then
  node "$HERE/katex_check.js" "$KATEX" "$corpus"
else
  /usr/bin/python3 "$HERE/mathml_check.py" "$corpus"
fi
