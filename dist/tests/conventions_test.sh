#!/usr/bin/env bash
# The command-line conventions every program keeps, as a table: -h and --help print the usage
# and exit 0, --version prints "NAME VERSION" and exits 0, "--opt=value" is "--opt value", an
# unknown option is a message on standard error with exit 2; and the README lists the exit
# statuses of each program's --help word for word.
#   conventions_test.sh BIN_DIR VERSION README
set -u
BIN=$1 VERSION=$2 README=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir
# The window programs must answer all of this without a display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
passed=0 failed=0
fail() { echo "FAIL $*"; failed=$((failed+1)); }

# program | an option with its value | what follows it (empty: nothing)
while IFS='|' read -r prog option rest; do
  case "$prog" in '#'*|'') continue ;; esac
  exe=$BIN/$prog
  [ -x "$exe" ] || continue  # not in this build (the update role is optional)

  "$exe" --help > "$dir/help" 2> "$dir/err"; rc=$?
  if [ "$rc" = 0 ] && grep -q '^Usage: ' "$dir/help" && grep -q '^Exit status:' "$dir/help" && [ ! -s "$dir/err" ]; then
    passed=$((passed+1)); else fail "$prog --help: exit $rc"; fi
  "$exe" -h > "$dir/h"; rc=$?
  if [ "$rc" = 0 ] && cmp -s "$dir/help" "$dir/h"; then passed=$((passed+1)); else fail "$prog -h differs from --help (exit $rc)"; fi
  out=$("$exe" --version); rc=$?
  [ "$rc:$out" = "0:$prog $VERSION" ] && passed=$((passed+1)) || fail "$prog --version: exit $rc, '$out'"
  "$exe" --no-such-option < /dev/null > "$dir/out" 2> "$dir/err"; rc=$?
  if [ "$rc" = 2 ] && grep -q 'no-such-option' "$dir/err" && [ ! -s "$dir/out" ]; then
    passed=$((passed+1)); else fail "$prog --no-such-option: exit $rc, $(head -c 200 "$dir/err")"; fi

  if [ -n "$option" ]; then
    name=${option%%=*} value=${option#*=}
    # shellcheck disable=SC2086 # $rest is split on purpose
    "$exe" "$option" $rest < /dev/null > "$dir/joined" 2>&1; joined=$?
    # shellcheck disable=SC2086
    "$exe" "$name" "$value" $rest < /dev/null > "$dir/apart" 2>&1; apart=$?
    if [ "$joined" = "$apart" ] && cmp -s "$dir/joined" "$dir/apart" && ! grep -qi 'unknown option' "$dir/joined"; then
      passed=$((passed+1)); else fail "$prog $option differs from $name $value"; fi
  fi

  # Every exit status of --help stands in the README as it stands there.
  sed -n '/^Exit status:/,$p' "$dir/help" | tail -n +2 | grep '^  [0-9]' > "$dir/statuses"
  [ -s "$dir/statuses" ] || fail "$prog --help lists no exit status"
  sed -n "/^### \`$prog\`/,/^#/p" "$README" | sed 's/^ *//' > "$dir/readme"
  while IFS= read -r line; do
    line=$(printf '%s' "$line" | sed 's/^ *//')
    grep -qxF -- "$line" "$dir/readme" \
      && passed=$((passed+1)) || fail "$prog: README's $prog section lacks '$line'"
  done < "$dir/statuses"
done <<'TABLE'
tavrimesh-cli|--lang=en|5/0
tavrimesh-cli|--timeout=0|1+1
tavrimesh|--update-server=http://127.0.0.1:9/|surplus
tavrimesh-internet-setup|--server=http://127.0.0.1:9/|surplus
tavrimesh-service|--socket=/nonexistent/s.sock|surplus
tavrimesh-sign||
TABLE

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
