#!/usr/bin/env bash
# Builds every test and the benchmarks (compiled, never run) and runs the
# tests; then the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# and the concurrency tests under ThreadSanitizer, each in a build folder of
# its own; then the Windows build (MinGW-w64, with Qt and libcurl built from
# Debian's sources once into a cache) under Wine: its tests, the packaged
# program's window and its installer (scripts/windows_tests.sh); then the
# Debian package (lintian, a minimal Debian 12); then that the packages are
# the same when made again from the commit. Any failure or sanitizer report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh
scripts/check_format.sh  # the C++ layout (.clang-format), before anything is built

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Qt is not built with ThreadSanitizer: its own allocations and locks are
# invisible to it, so only our code is checked (a planted race in the hand-off
# is reported this way).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"

# build_and_test DIR SANITIZERS BENCH [LABEL TARGET...]: BENCH ON compiles
# the benchmarks too (CTest knows none of them, so none runs); with a label,
# only the tests carrying it run, and only their targets are built.
build_and_test() {
  local dir=$1 sanitize=$2 bench=$3 label=${4:-}
  local targets=("${@:5}")
  echo "=== $dir ==="
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVANE_SANITIZE="$sanitize" -DQUORVANE_BUILD_BENCH="$bench" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$jobs"
  fi
  local filter=()
  [ -n "$label" ] && filter=(-L "$label")
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${filter[@]}"
}

build_and_test build/test "" ON
build_and_test build/asan "address,undefined" OFF
build_and_test build/tsan "thread" OFF concurrency platform_tests window_tests

echo "=== Windows: the Windows build's tests, its packaged window and its installer under Wine ==="
status=0
scripts/windows_tests.sh build/windows || status=$?
if [ "$status" -eq 77 ]; then
  echo "SKIPPED: the Windows tests under Wine did not run (see above); everything else passed."
elif [ "$status" -ne 0 ]; then
  echo "FAILED: Windows tests under Wine"
  exit "$status"
fi
scripts/deb_package_check.sh build/deb-check
if [ "$status" -eq 77 ]; then
  echo "SKIPPED: the reproducible packages check (it makes the Windows packages too)."
else
  scripts/reproducible_check.sh build/reproducible
fi
echo "All test runs passed."
