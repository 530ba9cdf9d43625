#!/usr/bin/env bash
# Shared by ./run and ./test: install the missing Debian packages, then configure and
# build the release build in build/. Quick when everything is already there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libssl-dev libxml2-dev fontconfig fonts-liberation2 fonts-dejavu-core xvfb xauth
          locales python3-sympy libxcb1-dev qt6-translations-l10n)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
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

install_missing
ensure_ru_locale
