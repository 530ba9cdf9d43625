#!/usr/bin/env bash
# Shared by ./run and ./test: install the missing Debian packages, then configure and
# build the release build in build/. Quick when everything is already there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Debian package the project needs, in one place. The first list is what ./run and
# ./test need (the benchmarks are configured with the rest, so Google Benchmark is there too);
# the others are installed by the scripts that need them (bench/run, bench/compare,
# bench/compare_cas, fuzz/run, scripts/make-deb).
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libssl-dev libxml2-dev fontconfig fonts-liberation2 fonts-dejavu-core
          xvfb xauth locales python3-sympy poppler-utils desktop-file-utils appstream help2man
          libxcb1-dev qt6-translations-l10n clang-format)
# npm comes with some builds of nodejs; Debian's own npm package is installed only where the
# command is missing (bench/compare).
BENCH_PACKAGES=(time nodejs)
BENCH_NPM_PACKAGES=(npm)
# bench/compare_cas: a computer algebra system to time the answer against.
CAS_BENCH_PACKAGES=(maxima maxima-share)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
# scripts/make-deb and scripts/package-check: CPack's dependency computation runs dpkg-shlibdeps
# and file; lintian checks the package.
DEB_PACKAGES=(dpkg-dev file lintian)

# install_missing PKG...: installs those of the packages that are not installed yet. apt's
# chatter goes to a log that is shown only when the installation fails.
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local log
  log=$(mktemp)
  if ! { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" \
           apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "Could not install: ${missing[*]}" >&2
    return 1
  fi
  rm -f "$log"
}

# The CLI must not depend on the locale's decimal separator; one test runs it under a
# Russian locale, so make sure that locale exists.
ensure_ru_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$' && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if [ -f /etc/locale.gen ]; then
    "${sudo[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null || true
  fi
}

# TAVRIMESH_JOBS caps the parallel compile jobs (several builds side by side on one machine).
njobs() { echo "${TAVRIMESH_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

build() { # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$(njobs)"
}

install_missing "${PACKAGES[@]}"
ensure_ru_locale
