#!/usr/bin/env bash
# Builds the file code (files/) and its tests with MinGW-w64 and runs them under
# Wine, so that what our Windows users get (wide-character names, replacing a
# file by rename, long paths) is tested on our Linux machines. First it
# compiles platform/ and actions/ for Windows too, against libcurl's headers
# (nothing of them is linked or run), so a Windows-only line that does not
# compile fails the run.
#
#   scripts/windows_file_tests.sh [build-dir]      (default: build/windows-files)
#
# Exit code: 0 the tests ran and passed; 1 they failed or did not build;
# 77 MinGW-w64 or Wine could not be had, after printing a "SKIPPED: ..." line.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-build/windows-files}
case $build_dir in /*) ;; *) build_dir=$repo/$build_dir ;; esac
mingw_cxx=x86_64-w64-mingw32-g++-posix

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
skip() {
  echo "SKIPPED: Windows-semantics file tests ($1)"
  exit 77
}
fail() {
  echo "FAILED: Windows-semantics file tests ($1)" >&2
  exit 1
}

missing_packages() {
  command -v cmake >/dev/null || echo cmake
  command -v ninja >/dev/null || echo ninja-build
  command -v "$mingw_cxx" >/dev/null || echo g++-mingw-w64-x86-64-posix
  command -v wine >/dev/null || echo wine wine64
  [[ -f /usr/src/googletest/CMakeLists.txt ]] || echo googletest
}

# Read whole before matching: grep -q stopping early would fail the pipe under pipefail.
has_candidate() {
  local policy
  policy=$(apt-cache policy "$1" 2>/dev/null)
  [[ $policy =~ Candidate:\ [^\(] ]]
}

install_missing() {
  local packages
  packages=$(missing_packages | xargs)
  [[ -z $packages ]] && return 0
  local as_root=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || skip "missing $packages, not root and no sudo to install them"
    as_root=(sudo)
  fi
  command -v apt-get >/dev/null || skip "missing $packages and no apt-get"
  local started updated=no package
  started=$(now)
  for package in $packages; do
    if ! has_candidate "$package"; then
      if [[ $updated == no ]]; then
        timeout 600 "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q >/dev/null 2>&1 || true
        updated=yes
      fi
      has_candidate "$package" || skip "package $package is not available from apt"
    fi
  done
  echo "Installing $packages"
  # shellcheck disable=SC2086  # one word per package
  if ! DEBIAN_FRONTEND=noninteractive timeout 1200 "${as_root[@]}" \
      apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends $packages >"$build_dir/apt-install.log" 2>&1; then
    tail -5 "$build_dir/apt-install.log"
    skip "apt-get install $packages failed"
  fi
  packages=$(missing_packages | xargs)
  [[ -z $packages ]] || skip "still missing after install: $packages"
  echo "Installed in $(elapsed "$started")"
}

mkdir -p "$build_dir" || fail "cannot create $build_dir"
install_missing

# Wine in a prefix of our own beside the build, headless and quiet, never asking
# to install its optional .NET / HTML runtimes.
export WINEPREFIX=$build_dir/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine maps Windows' wide names to Linux bytes through the locale: without a
# UTF-8 one every non-ASCII name fails with "file not found". C.UTF-8 is
# always there on Debian, whatever the caller has set.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  started=$(now)
  timeout 300 wineboot -i >"$build_dir/wineboot.log" 2>&1 || skip "wineboot could not set up a Wine prefix (see $build_dir/wineboot.log)"
  timeout 60 wineserver -w >/dev/null 2>&1 || true
  echo "Wine prefix made in $(elapsed "$started")"
fi

started=$(now)
if [[ -f $build_dir/CMakeCache.txt ]] && ! grep -q 'mingw-w64-x86_64.cmake' "$build_dir/CMakeCache.txt"; then
  fail "$build_dir holds a build that is not the MinGW one; give another folder"
fi
cmake -S "$repo" -B "$build_dir" -G Ninja -DQUORVANE_FILES_ONLY=ON -DQUORVANE_CHECK_WINDOWS_COMPILE=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >"$build_dir/configure.log" 2>&1 ||
  { tail -20 "$build_dir/configure.log"; fail "cmake configure failed"; }
ninja -C "$build_dir" -j2 quorvane_platform quorvane_actions >"$build_dir/compile-check.log" 2>&1 ||
  { grep -E -B2 -A8 'error|FAILED' "$build_dir/compile-check.log" | head -60; fail "platform/ or actions/ do not compile for Windows"; }
echo "platform/ and actions/ compile for Windows ($(elapsed "$started"))"
started=$(now)
ninja -C "$build_dir" -j2 >"$build_dir/build.log" 2>&1 || { tail -40 "$build_dir/build.log"; fail "build failed"; }
echo "Built in $(elapsed "$started")"

started=$(now)
ctest --test-dir "$build_dir" --output-on-failure --timeout 300
status=$?
timeout 60 wineserver -w >/dev/null 2>&1 || true
# The GoogleTest summary of the run under Wine, as ctest shows only its own.
grep -E '^\[  (PASSED|FAILED)  \]|^\[==========\] .* ran' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null | awk '!seen[$0]++'
echo "Ran in $(elapsed "$started")"
[[ $status -eq 0 ]] || fail "tests failed"
