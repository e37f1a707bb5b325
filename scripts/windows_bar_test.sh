#!/usr/bin/env bash
# The window built for Windows under Wine in Xvfb downloads album 30000003 of
# the native fake platform (tests/windows/window_platform_server.cpp) over a
# line of 1 MiB/s: the bar's speed and the times left agree with the line
# (tests/windows/bar_speed_test.cpp). While the selection's estimate is on the
# bar, the window's screenshot goes to WORK_DIR/bar.png, and with
# QUORVANE_BAR_SCREENSHOT set, there too.
#
#   scripts/windows_bar_test.sh WORK_DIR SERVER TEST_EXE
#
# In the environment of scripts/windows_tests.sh: its Wine prefix, and a
# WINEPATH that finds the MinGW runtime, Qt's and libcurl's DLLs. The test's
# GoogleTest output goes to WORK_DIR/bar.log; the exit code is the test's.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: windows_bar_test.sh WORK_DIR SERVER TEST_EXE"
work=${1:?$usage}
server=${2:?$usage}
exe=${3:?$usage}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="the bar's speed under Wine"
say_prefix="  bar: "
[[ -n ${WINEPREFIX:-} ]] || fail "no Wine prefix (run from scripts/windows_tests.sh)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# shellcheck source=../tests/support/private_display.sh
source "$repo/tests/support/private_display.sh"
start_private_display "$work"
pids+=("$xvfb")
# A desktop process that the prefix's earlier programs started without a
# display would take this window too and show it nowhere: the prefix's
# processes end first, and what runs from here on runs with DISPLAY set.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p 120 >/dev/null 2>&1 || true
# shellcheck source=wine_desktop_lib.sh
source "$repo/scripts/wine_desktop_lib.sh"
wine_unmanaged_windows
wine_chinese_desktop

rm -rf "$work/server_input" "$work/downloads" "$work/bar.png" "$work/bar.log"
mkdir -p "$work/downloads"
mkfifo "$work/server_input"
"$server" 0 0 "$work/ca.pem" "$work/expected" <"$work/server_input" >"$work/answers.log" 2>&1 &
pids+=($!)
exec 7>"$work/server_input"
for _ in $(seq 200); do grep -q '^ready' "$work/answers.log" 2>/dev/null && break; sleep 0.05; done
read -r ready web mobile < <(grep '^ready' "$work/answers.log") || true
[[ ${ready:-} == ready ]] || fail "the platform server did not start"

# With a CA file, libcurl checks the certificate by its DNS names only.
QUORVANE_PEER_WEB=${web/127.0.0.1/localhost} QUORVANE_PEER_MOBILE=$mobile \
  QUORVANE_PEER_CA=$(winepath -w "$work/ca.pem") QUORVANE_DOWNLOADS=$(winepath -w "$work/downloads") \
  timeout 300 wine "$exe" --gtest_color=no >"$work/bar.log" 2>&1 &
test_pid=$!

# The screenshot, once the estimate shows and the bar has been painted.
shot=false
while kill -0 "$test_pid" 2>/dev/null; do
  if ! $shot && grep -q -s '^bar: .*全部剩余约' "$work/bar.log"; then
    sleep 0.5
    window=$(visible_window Quorvane 5)
    if [[ -n $window ]] && import -window "$window" "$work/bar.png" 2>/dev/null; then
      shot=true
      say "screenshot while the bar read: $(grep '^bar: .*全部剩余约' "$work/bar.log" | tail -n1 | cut -c6- | tr -d '\r')"
      [[ -z ${QUORVANE_BAR_SCREENSHOT:-} ]] || cp "$work/bar.png" "$QUORVANE_BAR_SCREENSHOT"
    fi
  fi
  sleep 0.1
done
status=0
wait "$test_pid" || status=$?
$shot || say "no screenshot: the estimate never showed"
exit "$status"
