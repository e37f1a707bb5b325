#!/usr/bin/env bash
# Builds every test and the benchmarks (compiled, never run) and runs the
# tests; then the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# and the concurrency tests under ThreadSanitizer, each in a build folder of
# its own; then the Windows build (MinGW-w64, with Qt and libcurl built from
# Debian's sources once into a cache) under Wine: its tests, the packaged
# program's window and its installer (scripts/windows_tests.sh); then the
# Debian package (lintian, a minimal Debian 12); then that the packages are
# the same when made again from the commit (or, in a source tree without
# history, from the tree as it is). Any failure or sanitizer report fails the
# run. It ends with the seconds each stage took and the tests counted.
#
# Each configuration is built once: a cold cache's Qt and libcurl for Windows
# build in the background, at the lowest priority, from the start, so that
# they take the time the native tests leave idle; the Windows tests' tree
# also makes the packaged program for the window test and the checkout's zip
# and installer for the reproducible check; the native peer servers of the
# Wine tests come from the plain build; the Debian package's build is the
# reproducible check's first one.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
# shellcheck source=scripts/windows_env.sh
source scripts/windows_env.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Qt is not built with ThreadSanitizer: its own allocations and locks are
# invisible to it, so only our code is checked (a planted race in the hand-off
# is reported this way).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"

# session_of PID: the session the process is in ("" once it has gone).
session_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The fields after the command's name, which ends with the last ")".
  read -r _ _ _ session _ <<<"${stat##*) }"
  echo "$session"
}
# set_autogroup_nice PID NICE: the scheduler's nice of the process's session,
# where the kernel has autogroups; a higher priority than before needs root.
set_autogroup_nice() {
  [[ -w /proc/$1/autogroup ]] && echo "$2" 2>/dev/null >"/proc/$1/autogroup" || true
}

# The stages and their seconds, for the table at the end; the tests counted
# from CTest's and the Wine tests' summary lines.
stage_rows=()
stage_name=""
stage_begun=0
run_begun=$SECONDS
stage() {
  end_stage
  stage_name=$1
  stage_begun=$SECONDS
}
end_stage() {
  [[ -n $stage_name ]] && stage_rows+=("$stage_name|$((SECONDS - stage_begun))")
  stage_name=""
}
tests_passed=0
tests_failed=0
tests_skipped=0
# count_ctest LOG: adds one CTest run's counts.
count_ctest() {
  local failed total skipped
  read -r failed total < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$1") || true
  skipped=$(grep -c -E '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$' "$1" || true)
  tests_failed=$((tests_failed + ${failed:-0}))
  tests_skipped=$((tests_skipped + skipped))
  tests_passed=$((tests_passed + ${total:-0} - ${failed:-0} - skipped))
}
deps_log=$repo/build/windows/deps.log
deps_pid=""
print_table() {
  local row
  echo "=== Time per stage (seconds, $(nproc) cores) ==="
  for row in "${stage_rows[@]}"; do
    printf '  %-64s %6s\n' "${row%|*}" "${row##*|}"
  done
  # The cold builds ran beside the stages above, so they are not in the total.
  if [[ -f $deps_log ]]; then
    sed -n 's/^\(libcurl\|Qt\) built in \([0-9]*\)\(\.[0-9]*\)\{0,1\} s$/\1 \2/p' "$deps_log" | while read -r what seconds; do
      printf '  %-64s %6s\n' "($what for Windows built from its source, in the background)" "$seconds"
    done
  fi
  printf '  %-64s %6s\n' "in all" "$((SECONDS - run_begun))"
}
finish() {
  local status=$?
  # A build still going in the background ends with the run: all of it.
  if [[ -n $deps_pid ]]; then kill -- "-$deps_pid" 2>/dev/null || true; fi
  if [[ -n $stage_name ]]; then
    stage_rows+=("$stage_name (failed)|$((SECONDS - stage_begun))")
    stage_name=""
  fi
  print_table
  if [[ $status -eq 0 ]]; then
    echo "All test runs passed."
    echo "Tests: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
  else
    echo "FAILED: the test command stopped with exit status $status (see above)."
  fi
  exit "$status"
}
trap finish EXIT

# build_and_test DIR SANITIZERS BENCH [LABEL TARGET...]: BENCH ON compiles
# the benchmarks too (CTest knows none of them, so none runs); with a label,
# only the tests carrying it run, and only their targets are built.
build_and_test() {
  local dir=$1 sanitize=$2 bench=$3 label=${4:-}
  local targets=("${@:5}")
  stage "$dir: build"
  echo "=== $dir ==="
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVANE_SANITIZE="$sanitize" -DQUORVANE_BUILD_BENCH="$bench" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$jobs"
  fi
  stage "$dir: tests"
  local filter=()
  [ -n "$label" ] && filter=(-L "$label")
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${filter[@]}" | tee "$dir/ctest.log"
  count_ctest "$dir/ctest.log"
}

stage "installing the packages (apt-get)"
scripts/install_deps.sh
# Qt and libcurl for Windows need only their packages: with a cold cache
# they build beside the native stages, at the lowest priority, so those run
# as fast as before and the builds take the time they leave idle. Without
# root or sudo the Windows stage says why it is skipped, as before.
mkdir -p build/windows
rm -f "$deps_log"
if command -v apt-get >/dev/null && { [[ $(id -u) -eq 0 ]] || command -v sudo >/dev/null; }; then
  quorvane_install_windows_packages
  # A session of its own, so that a failing run can end the whole build.
  setsid --wait nice -n 19 scripts/windows_deps.sh >"$deps_log" 2>&1 &
  deps_pid=$!
  # Where the kernel groups each session's processes for the scheduler (the
  # autogroups of sched(7), on by default), a nice counts only within its
  # session: the session would take half of the CPU beside the stages. The
  # group's own nice is set once the session is there.
  for _ in $(seq 100); do
    [[ $(session_of "$deps_pid") == "$deps_pid" ]] && break
    sleep 0.01
  done
  set_autogroup_nice "$deps_pid" 19
fi

stage "the C++ layout (.clang-format)"
scripts/check_format.sh  # before anything is built

build_and_test build/test "" ON
build_and_test build/asan "address,undefined" OFF
build_and_test build/tsan "thread" OFF concurrency platform_tests window_tests

echo "=== Windows: the Windows build's tests, its packaged window and its installer under Wine ==="
if [[ -n $deps_pid ]]; then
  stage "waiting for Qt and libcurl for Windows (log: build/windows/deps.log)"
  # Nothing of this run goes on beside them now: they go on at the priority
  # of a build in the foreground (scripts/windows_deps.sh's nice 10), no
  # longer below every other work on the machine. Raising it needs root.
  renice -n "$(($(nice) + 10))" -g "$deps_pid" >/dev/null 2>&1 || true
  set_autogroup_nice "$deps_pid" 10
  deps_status=0
  wait "$deps_pid" || deps_status=$?
  deps_pid=""
  if [[ $deps_status -ne 0 ]]; then
    tail -30 "$deps_log"
    echo "FAILED: Qt or libcurl for Windows did not build (log: $deps_log)"
    exit "$deps_status"
  fi
fi
stage "Windows: tests, packaged window and installer under Wine"
status=0
QUORVANE_NATIVE_BUILD_DIR=$repo/build/test scripts/windows_tests.sh build/windows || status=$?
wine_passed=0 wine_failed=0 wine_skipped=0
if [[ -f build/windows/counts ]]; then
  read -r wine_passed wine_failed wine_skipped < <(sed -n 's/^Wine: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3/p' build/windows/counts) || true
fi
tests_passed=$((tests_passed + wine_passed))
tests_failed=$((tests_failed + wine_failed))
tests_skipped=$((tests_skipped + wine_skipped))
if [ "$status" -eq 77 ]; then
  echo "SKIPPED: the Windows tests under Wine did not run (see above); everything else passed."
elif [ "$status" -ne 0 ]; then
  echo "FAILED: Windows tests under Wine"
  exit "$status"
fi
stage "Debian package: built, lintian, installed into a minimal Debian 12"
scripts/deb_package_check.sh build/deb-check
if [ "$status" -eq 77 ]; then
  end_stage
  echo "SKIPPED: the reproducible packages check (it makes the Windows packages too)."
else
  stage "reproducible packages: the zip, the installer and the deb made twice"
  # The checkout's zip and installer from the Windows tests' tree, which the
  # window test's package left built but for the program's bases.
  QUORVANE_WINDOWS_BUILD_DIR=$repo/build/windows/tests scripts/reproducible_check.sh build/reproducible
fi
end_stage
