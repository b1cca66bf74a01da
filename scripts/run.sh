#!/usr/bin/env bash
# Builds Corvella and starts it; arguments go to the program (books to open,
# e.g. scripts/run.sh ~/books/home.ZQ). Files named relative to the folder it
# is run from are found there.
set -euo pipefail

arguments=()
for argument in "$@"; do
  if [ -e "$argument" ] && [[ "$argument" != /* ]]; then
    argument="$PWD/$argument"
  fi
  arguments+=("$argument")
done

cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
Corvella is a desktop program and no desktop session was found (neither
DISPLAY nor WAYLAND_DISPLAY is set). Start it from a desktop session, or set
QT_QPA_PLATFORM=offscreen to run it without showing windows.
MSG
  exit 1
fi
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target corvella
exec build/release/app/corvella "${arguments[@]}"
