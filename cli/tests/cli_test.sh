#!/usr/bin/env bash
# Runs tavrimesh-cli as a user would and compares its output with the golden files.
# TAVRIMESH_UPDATE_GOLDEN=1 rewrites them; review the diff like code.
set -u
CLI=$1
GOLDEN=$(cd "$(dirname "$0")" && pwd)/golden
passed=0 failed=0
# The language of the texts follows the locale; the golden files are Russian.
unset LC_ALL LC_MESSAGES
export LANG=ru_RU.UTF-8

check() { # name expected-exit args...
  local name=$1 want=$2; shift 2
  local out rc
  out=$("$CLI" "$@" 2>&1); rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want"; failed=$((failed+1)); return
  fi
  if [ "${TAVRIMESH_UPDATE_GOLDEN:-0}" = 1 ]; then
    printf '%s\n' "$out" > "$GOLDEN/$name.out"
  elif ! diff -u "$GOLDEN/$name.out" <(printf '%s\n' "$out"); then
    echo "FAIL $name: output differs"; failed=$((failed+1)); return
  fi
  passed=$((passed+1))
}

# Bad usage.
check usage-empty 2 ""
check usage-spaces 2 "   "
check usage-mode 2 --mode nonsense 1+1
check usage-two-expressions 2 1+1 2+2
check usage-timeout 2 --timeout -1 1+1
check usage-unknown 2 --bogus 1+1
check usage-flag-value 2 --json=yes 1+1
check usage-png-batch 2 --png /tmp/never.png -
check help 0 --help
check version 0 --version

# Results, as JSON.
for c in "sum:3+4" "trailing-equals:2+2=" "div-by-zero:5/0" "div-by-collected-zero:5/(2-2)" \
         "zero-power:0^0" "zero-negative-power:0^(-2)" "zero-power-variable:0^x" \
         "brackets-open:(2+3" "brackets-empty:()" "not-allowed:(2+3#" "cyrillic-x:2*х" \
         "cyrillic-zh:2*ж" "comma:2,5" "square-brackets:[1+2]*{3}" "sin-upper:SIN(30)" \
         "arcsin:arcsin(1)" "sinh:sinh(1)" "log-semicolon:log(2;8)" "log-comma:log(2,8)" \
         "unary-minus:-5+3" "equation:x+1=3" "times-minus:2*-3" "leading-plus:+3" \
         "cancel:x-x" "power-of-sine:2^sin(30)" "fractions:1//3+1//6"; do
  check "json-${c%%:*}" 0 --json -- "${c#*:}"
done

# Worked solutions: steps, actions with column layouts, brute answers, the three modes.
check json-steps 0 --json -- "2+3*4"
check json-simplest 0 --json -- "7"
check json-third 0 --json -- "1/3"
check json-third-columns 0 --mode columns --json -- "1/3"
check json-one-and-half 0 --json -- "6/4"
check json-fraction-decimal 0 --json -- "6//8"
check json-fraction-common 0 --mode fractions --json -- "6//8"
check json-divisor-first 0 --json -- "x/2*6"
check json-variable-divisor 0 --json -- "2/x*3"
check text-mixed-numbers 0 -- "2 1//3+1//6:3//4-0.5"
check text-quadratic 0 -- "x^2-5x+6=0"
check text-quadratic-en 0 --lang en -- "x^2-5x+6=0"
check json-quadratic 0 --json -- "x^2-5x+6=0"
check json-no-roots 0 --json -- "x^2+1=0"
check json-cant-solve 0 --json -- "1/x=2"
# Periodic quotients and typed periodic decimals; the school notation on request only.
check json-sixth-columns 0 --mode columns --json -- "1:6"
check json-third-columns-school 0 --mode columns --json --notation school -- "1:3"
check json-typed-period 0 --json -- "0.(3)+0"
check text-school 0 --notation school -- "2.5*3+6/4-1//3"
check text-school-en 0 --notation school --lang en -- "2.5*3+6/4-1//3"
check usage-notation 2 --notation nonsense 1+1
check text-columns 0 --mode columns -- "1234:2+15"

# Text output, both languages; a Russian locale must not change the decimal point.
check text-ru 0 -- "-5+3"
check text-en 0 --lang en "1.5+1"
check text-error-hint 0 "(2+3"
check text-error-en 0 --lang en "5/0"
LC_ALL=ru_RU.UTF-8 check locale-ru 0 --json "2.5+0.25"

# --lang follows the locale when not given: LC_ALL, then LC_MESSAGES, then LANG.
lang_of() { "$CLI" "5/0" | head -1; }
for c in "ru:LC_ALL=ru_RU.UTF-8" "en:LC_ALL=C" "en:LC_ALL=en_GB.UTF-8 LANG=ru_RU.UTF-8" \
         "ru:LC_MESSAGES=ru_RU.UTF-8 LANG=C" "en:LANG=" "ru:LANG=ru_RU.UTF-8"; do
  want=${c%%:*}
  # shellcheck disable=SC2086 # the assignments are split on purpose
  got=$(env -u LC_ALL -u LC_MESSAGES -u LANG ${c#*:} "$CLI" "5/0" | head -1)
  case "$want:$got" in ru:Выражение*|en:Expression*) passed=$((passed+1)) ;;
    *) echo "FAIL locale ${c#*:}: $got"; failed=$((failed+1)) ;; esac
done
[ "$(LC_ALL=ru_RU.UTF-8 "$CLI" --lang=en "5/0" | head -1)" = "Expression: 5/0" ] \
  && passed=$((passed+1)) || { echo "FAIL --lang=en under a Russian locale"; failed=$((failed+1)); }

# Standard input, one expression per line: "-" or nothing on a pipe; --opt=value as --opt value.
batch() { # name expected-exit input args...
  local name=$1 want=$2 input=$3; shift 3
  local out rc
  out=$(printf "$input" | "$CLI" "$@" 2>&1); rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want"; failed=$((failed+1)); return
  fi
  if [ "${TAVRIMESH_UPDATE_GOLDEN:-0}" = 1 ]; then
    printf '%s\n' "$out" > "$GOLDEN/$name.out"
  elif ! diff -u "$GOLDEN/$name.out" <(printf '%s\n' "$out"); then
    echo "FAIL $name: output differs"; failed=$((failed+1)); return
  fi
  passed=$((passed+1))
}
worksheet='2+2\n\n  \n1//3+1//6\r\n5/0\n(2+3\nx^2-5x+6=0\nx^2+1=0\n2x+1=5\n-5+3'
batch batch-text 0 "$worksheet"
batch batch-text-dash 0 "$worksheet" --lang=en -
batch batch-json 0 "$worksheet" --json --mode=fractions
# Every line of the JSON output is one object, numbered by its input line.
lines=$(printf '2+2\n1//3+1//6\n' | "$CLI" --json | /usr/bin/python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin]
print(" ".join("%s:%s:%s" % (r["line"], r["answer"], r["schemaVersion"]) for r in rows))')
[ "$lines" = "1:4:1 2:0.5:1" ] && passed=$((passed+1)) || { echo "FAIL JSON lines: $lines"; failed=$((failed+1)); }
# A terminal with no expression is bad usage, not a wait for input.
if command -v script >/dev/null; then
  rc=$(script -qec "$CLI" /dev/null </dev/null >/dev/null 2>&1; echo $?)
  [ "$rc" = 2 ] && passed=$((passed+1)) || { echo "FAIL no expression on a terminal: exit $rc"; failed=$((failed+1)); }
fi

# Answers from a table: options | expression | the answer or the engine error.
while IFS='|' read -r opts expr expect; do
  case "$opts" in '#'*) continue ;; esac
  [ -n "$expr" ] || continue
  # shellcheck disable=SC2086 # the options are split on purpose
  got=$("$CLI" --json $opts -- "$expr" | /usr/bin/python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["answer"] if d["error"]=="meNoError" else d["error"])')
  if [ "$got" = "$expect" ]; then passed=$((passed+1)); else echo "FAIL $opts $expr: $got, expected $expect"; failed=$((failed+1)); fi
done < "$(dirname "$0")/answers.txt"

# Solution checks: a pupil's chain, judged line by line.
check check-right-json 0 --check --json -- "2 1//3+1//6; 7//3+1//6; 14//6+1//6; 15//6; 2 1//2"
check check-order-json 0 --check --json -- "2+3*4; 5*4; 20"
check check-missed-root-json 0 --check --json -- "x^2-5x+6=0; D=25-24=1; x=3"
check check-lines-text 0 --check -- "$(printf '2x+4=0\n2x=4\nx=2')"
check check-slip-text-en 0 --check --lang en -- "2+3*4; 2+13; 15"
check check-png 2 --check --png /tmp/never.png -- "2+2; 4"

# A calculation past --timeout is aborted; the time-out result comes at most a second later.
long=$(printf 'x%d+' $(seq 1 3000))x0
check timeout-json 3 --timeout 0.3 --json -- "$long"
check timeout-text 3 --timeout 0.3 -- "$long"
# In a worksheet a time-out is one line's result; the lines after it are still solved.
printf '1+1\n%s\n2+2\n' "$long" | "$CLI" --timeout=0.3 > "${TMPDIR:-/tmp}/tavrimesh-cli-test.$$"; rc=$?
answers=$(cut -f2 "${TMPDIR:-/tmp}/tavrimesh-cli-test.$$" | tr '\n' '|'); rm -f "${TMPDIR:-/tmp}/tavrimesh-cli-test.$$"
[ "$rc:$answers" = "3:2|Вычисление превысило отведенный временной интервал|4|" ] && passed=$((passed+1)) \
  || { echo "FAIL worksheet with a time-out: exit $rc, $answers"; failed=$((failed+1)); }
check check-timeout 3 --check --timeout 0.3 -- "(x+y+z+1)^10; 1"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
