#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Corvella
# need, when missing. Without root or a usable sudo it says which packages to
# install and how, and stops.
set -euo pipefail

packages=(
  # the build and the tests (the fuzz targets need clang's runtime)
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  # the program: its SVG icon, a font for the offscreen platform, and
  # metric-compatible faces for the fonts books name (Arial)
  libqt6svg6 fonts-dejavu-core fonts-liberation2
  # tests and benchmarks: a real X server for the clipboard between two
  # copies, sqlite3 to compare the text import with
  xvfb sqlite3
  # the label-printing tests read their PDF files back with pdftotext
  poppler-utils
  # the network tests decode a recorded session with a protocol analyser
  tshark
  # remote access dials through pppd; its tests check the arguments with it
  ppp
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

advise() {
  cat >&2 <<MSG
Corvella needs these Debian packages, which are not installed:
  ${missing[*]}
Install them as root (or ask whoever administers this machine):
  apt-get update
  apt-get install --no-install-recommends ${missing[*]}
Then run this command again.
MSG
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # sudo only when it is there and may be used: without a password, or with
  # a terminal to ask for one.
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    as_root=(sudo)
  else
    advise
  fi
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || advise
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" || advise
