#!/usr/bin/env bash
# Builds and runs every test: the normal build with CTest, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the core and worker tests
# under ThreadSanitizer, and a short run of each fuzz target. Its last line
# says whether everything passed; a failing build or test stops it earlier,
# with the failure shown above.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
fuzz_seconds=${CORVELLA_FUZZ_SECONDS:-20}

echo "== normal build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVELLA_SANITIZE=ON -DCORVELLA_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== core and worker tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVELLA_SANITIZE=thread -DCORVELLA_BENCH=OFF
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L threads

echo "== fuzz targets, ${fuzz_seconds}s each"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCORVELLA_FUZZ=ON
cmake --build build/fuzz -j "$jobs"
mkdir -p build/fuzz/corpora
status=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpora/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/${name#fuzz_}" ] && seeds=("fuzz/seeds/${name#fuzz_}")
  echo "-- $name"
  if ! "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=0 "$corpus" "${seeds[@]}" >build/fuzz/$name.log 2>&1; then
    tail -n 60 build/fuzz/$name.log
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "== all tests passed: normal build, sanitizers and fuzz targets"
else
  echo "== some fuzz targets failed: see build/fuzz/fuzz_*.log"
fi
exit $status
