#!/usr/bin/env bash
# Installs the Debian packages Wayloom needs to build, run and test, and only
# those that are missing. Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ninja-build
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libavfilter-dev
  libsdl1.2-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  libsqlite3-dev libsoup-3.0-dev libfreetype-dev libfontconfig-dev
  libgtest-dev googletest gettext
  # running the window and the map
  fonts-wqy-zenhei nodejs npm
  # fixtures and tests
  ffmpeg libimage-exiftool-perl xvfb xauth xdotool x11-utils imagemagick gdb zip unzip
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# node/npm may come from outside Debian's packages; accept them when present.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || kept+=("$p")
  done
  missing=("${kept[@]+"${kept[@]}"}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Wayloom needs these Debian packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
