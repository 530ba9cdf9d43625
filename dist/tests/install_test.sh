#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop, a manual reader and a
# package manager will read there.
#   install_test.sh BUILD_DIR UPDATE_ROLE(0|1)
set -u
BUILD=$1 UPDATE=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export XDG_RUNTIME_DIR=$prefix
passed=0 failed=0
check() { # what command...
  local what=$1; shift
  if "$@" > "$prefix/.out" 2>&1; then passed=$((passed+1)); else
    echo "FAIL $what:"; sed 's/^/  /' "$prefix/.out" | head -20; failed=$((failed+1)); fi
}

cmake --install "$BUILD" --prefix "$prefix" > "$prefix/.install.log" 2>&1 \
  || { echo "FAIL cmake --install"; cat "$prefix/.install.log"; exit 1; }

id=example.tavrimesh.Tavrimesh
programs="tavrimesh tavrimesh-cli tavrimesh-sign"
[ "$UPDATE" = 1 ] && programs="$programs tavrimesh-service tavrimesh-internet-setup"
expected="share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/tavrimesh.svg libexec/tavrimesh/tavrimesh-cli-png
  share/doc/tavrimesh/copyright share/doc/tavrimesh/changelog.gz"
for size in 16 22 24 32 48 64 128 256; do expected="$expected share/icons/hicolor/${size}x$size/apps/tavrimesh.png"; done
for p in $programs; do expected="$expected bin/$p share/man/man1/$p.1.gz"; done
[ "$UPDATE" = 1 ] && expected="$expected lib/systemd/system/TavrimeshUpService.service"
for f in $expected; do check "installed $f" test -s "$prefix/$f"; done
# Nothing else: a file installed by accident would land on every user's machine.
(cd "$prefix" && find . -type f ! -name '.*' | sed 's|^\./||' | sort) > "$prefix/.found"
printf '%s\n' $expected | sort > "$prefix/.expected"
check "no other files" diff "$prefix/.expected" "$prefix/.found"
[ "$UPDATE" = 1 ] || check "no service without the update role" test ! -e "$prefix/bin/tavrimesh-service"

check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
check "the menu entry starts the installed program" grep -qx 'Exec=tavrimesh' "$prefix/share/applications/$id.desktop"
for p in $programs; do
  check "manual page of $p" bash -c "gzip -dc '$prefix/share/man/man1/$p.1.gz' | grep -q '^\.TH \"\?${p^^}'"
done
# Each PNG is the size its folder says (width and height from the IHDR chunk).
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/tavrimesh.png
  check "icon ${size}x$size" test "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = \
    "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
done

# The installed solver runs from its prefix and finds its picture helper there.
check "installed tavrimesh-cli" bash -c "printf '2+2\n' | '$prefix/bin/tavrimesh-cli' --lang=en | grep -qx \$'2+2\t4'"
check "installed --png" env QT_QPA_PLATFORM=offscreen "$prefix/bin/tavrimesh-cli" --png "$prefix/.s.png" 2+2
check "the picture" test -s "$prefix/.s.png"

if [ "$UPDATE" = 1 ]; then
  # The static unit is the one the service writes for itself with /INSTALL, quoting aside.
  mkdir -p "$prefix/.units"
  check "service /INSTALL" "$prefix/bin/tavrimesh-service" /INSTALL /SILENT --unit-dir "$prefix/.units" --systemctl /bin/true
  check "static unit equals the written one" diff <(tr -d '"' < "$prefix/.units/TavrimeshUpService.service") \
    "$prefix/lib/systemd/system/TavrimeshUpService.service"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
