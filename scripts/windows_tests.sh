#!/usr/bin/env bash
# The Windows build's tests under Wine, on Linux:
#   1. platform/ and actions/ compile with MSVC's view of <windows.h> (min/max
#      macros; cmake/windows_compile_check.cmake);
#   2. the tests that need no POSIX, cross-built with MinGW-w64 against the Qt
#      and libcurl of the package (scripts/windows_deps.sh), run under Wine:
#      the file code (wide names, replacing by rename, long paths), charsets,
#      percent-encoding, URLs, JSON answers and texts, track answers, the
#      download folder, and the HTTP session against the native fake platform
#      (tests/windows/peer_server.cpp) on 127.0.0.1 over HTTPS and HTTP;
#   3. the packaged program's window under Wine in Xvfb, driven as a user
#      would, its frame read as Windows sees it (tests/windows/frame_probe.cpp),
#      through the proxy of the user's settings (scripts/windows_window_test.sh);
#   4. its installer: a silent install, the program started by its Start menu
#      shortcut, a silent uninstall that leaves the Wine prefix as it was
#      (scripts/windows_installer_test.sh);
#   5. the window built for Windows, downloading over a line of known speed:
#      the bar's speed and times left (scripts/windows_bar_test.sh).
#
#   scripts/windows_tests.sh [build-root]      (default: build/windows)
#
# The tests' tree (build-root/tests) makes the window test's package too: the
# two differ in the program's bases alone, which only its main.cpp takes.
# QUORVANE_NATIVE_BUILD_DIR names a native build folder, configured with the
# tests, to build the native peer servers in (scripts/test.sh: its plain
# build, which has them built already); without it they get a Release folder
# of their own.
#
# Exit code: 0 every test ran and passed; 1 one failed or did not build;
# 77 the tools could not be had (not root and no sudo, no apt-get), after
# printing a "SKIPPED: ..." line.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
root=${1:-build/windows}
case $root in /*) ;; *) root=$repo/$root ;; esac
jobs=${QUORVANE_WINDOWS_JOBS:-4}

# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="Windows tests under Wine"
skip() {
  echo "SKIPPED: $task ($1)"
  exit 77
}

mkdir -p "$root" || fail "cannot create $root"
rm -f "$root/counts"
if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
  quorvane_windows_packages | xargs dpkg-query -W >/dev/null 2>&1 || skip "packages missing, not root and no sudo"
fi
command -v apt-get >/dev/null || skip "no apt-get"
started=$(now)
quorvane_install_windows_packages || fail "apt-get could not install the packages"
deps=$("$repo/scripts/windows_deps.sh") || fail "Qt or libcurl for Windows did not build"
qt=$(sed -n 's/^qt=//p' <<<"$deps")
curl=$(sed -n 's/^curl=//p' <<<"$deps")
echo "Tools, Qt and libcurl for Windows ready ($(elapsed "$started"))"

# 1. The compile check with MSVC's view of <windows.h>.
started=$(now)
check=$root/compile-check
configure_logged "the compile check" "$root/compile-check-configure.log" -S "$repo" -B "$check" -G Ninja \
  -DQUORVANE_FILES_ONLY=ON -DQUORVANE_CHECK_WINDOWS_COMPILE=ON -DQUORVANE_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
build_logged "platform/ and actions/ with MSVC's view of <windows.h>" "$root/compile-check.log" "$check" \
  quorvane_platform quorvane_actions
echo "platform/ and actions/ compile with MSVC's view of <windows.h> ($(elapsed "$started"))"

# 2. The tests, cross-built, and the native peer server.
started=$(now)
tests_build=$root/tests
# The window test's package build below leaves its own settings in the cache.
rm -f "$tests_build/CMakeCache.txt"
configure_logged "the Windows tests" "$root/tests-configure.log" -S "$repo" -B "$tests_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCURL_DIR="$curl/lib/cmake/CURL" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
build_logged "the Windows tests" "$root/tests-build.log" "$tests_build" \
  windows_rules_tests windows_http_tests windows_bar_tests quorvane_files_tests frame_probe
# Kept aside: the package build reconfigures the tree without the tests.
probe=$root/frame_probe.exe
cp "$tests_build/tests/windows/frame_probe.exe" "$probe" || fail "frame_probe.exe was not built"
bar_tests=$root/windows_bar_tests.exe
cp "$tests_build/tests/windows/windows_bar_tests.exe" "$bar_tests" || fail "windows_bar_tests.exe was not built"
native=${QUORVANE_NATIVE_BUILD_DIR:-$root/native}
if [[ -z ${QUORVANE_NATIVE_BUILD_DIR:-} ]]; then
  configure_logged "the native peer servers" "$root/native-configure.log" -S "$repo" -B "$native" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_BENCH=OFF
fi
[[ -f $native/build.ninja ]] || fail "no native build in $native"
build_logged "the native peer servers" "$root/native-build.log" "$native" wine_peer_server window_platform_server
echo "Built the Windows tests and the native peer servers ($(elapsed "$started"))"

quorvane_wine_env "$root/wineprefix"
unset DISPLAY WAYLAND_DISPLAY
# The test programs find the MinGW runtime, Qt's and libcurl's DLLs here.
WINEPATH=$(
  { quorvane_mingw_dll_dirs; echo "$curl/bin"; echo "$qt/bin"; } | while read -r dir; do winepath -w "$dir" 2>/dev/null; done | paste -sd';'
)
export WINEPATH
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  started=$(now)
  timeout 300 wineboot -i >"$root/wineboot.log" 2>&1 || fail "wineboot could not set up a Wine prefix (see $root/wineboot.log)"
  timeout 60 wineserver -w >/dev/null 2>&1 || true
  echo "Wine prefix made in $(elapsed "$started")"
fi
# One wineserver for every run: each Wine process then starts in a fraction
# of a second instead of two.
wineserver -p 120 >/dev/null 2>&1 || true

passed=0
failed=0
skipped=0
failures=()
# count_gtest NAME LOG STATUS: one GoogleTest binary's run, its summary shown.
count_gtest() {
  local name=$1 log=$2 status=$3 ran not_run
  grep -E '^\[  (FAILED|SKIPPED) |^\[==========\] .* ran' "$log" | awk '!seen[$0]++' | sed "s/^/  $name: /"
  ran=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
  passed=$((passed + ${ran:-0}))
  not_run=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log")
  skipped=$((skipped + ${not_run:-0}))
  if [[ $status -ne 0 ]]; then
    failed=$((failed + $(grep -c '^\[  FAILED  \] .*\..*' "$log" || true)))
    [[ $failed -gt 0 ]] || failed=$((failed + 1))
    failures+=("$name")
    grep -E -B5 -A15 '^\[  FAILED  \]|Failure' "$log" | head -80
  fi
}

# run_gtest NAME EXE: one GoogleTest binary under Wine.
run_gtest() {
  local name=$1 exe=$2 log=$root/$1.log status=0
  local begun
  begun=$(now)
  timeout 600 wine "$exe" --gtest_color=no >"$log" 2>&1 || status=$?
  count_gtest "$name" "$log" "$status"
  echo "  $name: exit $status in $(elapsed "$begun")"
}

started=$(now)
echo "Running under Wine:"
run_gtest files "$tests_build/tests/windows/files/quorvane_files_tests.exe"
run_gtest rules "$tests_build/tests/windows/windows_rules_tests.exe"

# The native fake platform for the HTTP tests, ended with its standard input.
peer_dir=$root/peer
mkdir -p "$peer_dir"
coproc PEER { exec "$native/tests/windows/wine_peer_server" "$peer_dir/ca.pem"; }
read -r ready web mobile <&"${PEER[0]}" || true
[[ ${ready:-} == ready ]] || fail "the native peer server did not start"
# libcurl checks a certificate against a CA file by its DNS names only.
QUORVANE_PEER_WEB=${web/127.0.0.1/localhost} QUORVANE_PEER_MOBILE=$mobile QUORVANE_PEER_CA=$(winepath -w "$peer_dir/ca.pem") \
  run_gtest http "$tests_build/tests/windows/windows_http_tests.exe"
exec {PEER[1]}>&-
wait "$PEER_PID" 2>/dev/null || true
echo "Ran in $(elapsed "$started")"

# 3. The packaged program's window.
started=$(now)
if QUORVANE_WINDOWS_BUILD_DIR=$tests_build "$repo/scripts/windows_window_test.sh" "$root/window" \
  "$native/tests/windows/window_platform_server" "$probe"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  failures+=(window)
fi
echo "Window test in $(elapsed "$started")"

# 4. The installer of that package: install, start, uninstall.
started=$(now)
setup=$(find "$root/window/dist" -maxdepth 1 -name '*-setup.exe' -print -quit 2>/dev/null)
if [[ -n $setup ]] && "$repo/scripts/windows_installer_test.sh" "$root/installer" "$setup" "${setup%-setup.exe}"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  failures+=(installer)
fi
echo "Installer test in $(elapsed "$started")"

# 5. The window built for Windows, its bar during a download over a slow line.
started=$(now)
status=0
QT_PLUGIN_PATH=$(winepath -w "$qt/plugins") "$repo/scripts/windows_bar_test.sh" "$root/bar" \
  "$native/tests/windows/window_platform_server" "$bar_tests" || status=$?
count_gtest bar "$root/bar/bar.log" "$status"
echo "Bar test in $(elapsed "$started")"

timeout 60 wineserver -k >/dev/null 2>&1 || true
# Also in a file, for scripts/test.sh's count of the tests.
echo "Wine: $passed passed, $failed failed, $skipped skipped" | tee "$root/counts"
[[ $failed -eq 0 ]] || fail "${failures[*]}"
