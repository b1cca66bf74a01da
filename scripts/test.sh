#!/usr/bin/env bash
# Builds and runs every test: the normal (Release) build with CTest, run as
# root also as a user who is neither root nor in group dip; the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer; and a short run of each fuzz target. Its last line says
# whether everything passed; a failing build or test stops it earlier, with
# the failure shown above.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
fuzz_seconds=${CORVELLA_FUZZ_SECONDS:-20}

echo "== normal build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# A test holds for whoever runs it: as root, the same tests run once more as
# an unprivileged user (nobody, or CORVELLA_TEST_USER), who owns the build
# folder for the run as a user owns a build of their own.
if [ "$(id -u)" -eq 0 ]; then
  test_user=${CORVELLA_TEST_USER:-nobody}
  echo "== normal tests as $test_user, neither root nor in group dip"
  if id -nG "$test_user" | tr ' ' '\n' | grep -qx dip; then
    echo "$test_user is in group dip; set CORVELLA_TEST_USER to a user who is not" >&2
    exit 1
  fi
  # Folders above the tree that others may not pass (a clone in root's home)
  # are opened for passing during the run, and closed again after it.
  passed=()
  dir=$PWD
  while [ "$dir" != / ]; do
    if [ -z "$(find "$dir" -maxdepth 0 -perm -o=x)" ]; then
      chmod o+x "$dir"
      passed+=("$dir")
    fi
    dir=$(dirname "$dir")
  done
  close_passed() { [ ${#passed[@]} -eq 0 ] || chmod o-x "${passed[@]}"; }
  if ! runuser -u "$test_user" -- test -r "$PWD/CMakeLists.txt" -a -x "$PWD/build"; then
    close_passed
    echo "$test_user cannot read $PWD: give others read access to the tree" >&2
    exit 1
  fi
  owner=$(stat -c %u:%g build/release)
  test_home=$(mktemp -d)
  restore() { chown -R "$owner" build/release; rm -rf "$test_home"; close_passed; }
  trap restore EXIT
  chown -R "$test_user": build/release "$test_home"
  runuser -u "$test_user" -- env HOME="$test_home" \
    ctest --test-dir build/release --output-on-failure -j "$jobs"
  restore
  trap - EXIT
fi

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVELLA_SANITIZE=ON -DCORVELLA_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVELLA_SANITIZE=thread -DCORVELLA_BENCH=OFF
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs"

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
