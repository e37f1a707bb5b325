#!/usr/bin/env bash
# The packaged Windows program under Wine in Xvfb, driven as a user would with
# the mouse and the keyboard (xdotool), against the native fake platform
# (tests/windows/window_platform_server.cpp) on 127.0.0.1:
#   search the keyword 窗口测试, list an album by its link, download it into a
#   folder (byte for byte, one track retried after a 503), download an album
#   with a track that answers 404 (the bar tells of the failure), close the
#   window (the process ends within 2 s).
# The package is built by scripts/windows_package.sh with its bases on that
# platform. Wine finds nothing but the package's own DLLs and its own.
#
#   scripts/windows_window_test.sh WORK_DIR SERVER
#
# SERVER is the native window_platform_server. With QUORVANE_WINDOW_SCREENSHOT
# set, a screenshot of the window after the downloads is written there.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
work=${1:?usage: windows_window_test.sh WORK_DIR SERVER}
server=${2:?usage: windows_window_test.sh WORK_DIR SERVER}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# shellcheck source=lib.sh
source "$repo/scripts/lib.sh"
task="the packaged window under Wine"
say_prefix="  window: "
on_failure() {
  [[ -n ${window:-} ]] && import -window root "$work/failure.png" 2>/dev/null && say "screen at the failure: $work/failure.png"
}

quorvane_wine_env "${WINEPREFIX:-$work/wineprefix}"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  DISPLAY="" timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot could not set up a Wine prefix"
fi

# No window manager runs in Xvfb: Wine then waits 2 s, in vain, for one to
# withdraw a closing window unless it manages its windows itself.
DISPLAY="" timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
  fail "could not set Wine's X11 driver to unmanaged windows"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
web_port=$(free_port)
mobile_port=$(free_port)
[[ $web_port != "$mobile_port" ]] || mobile_port=$(free_port)

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The program, built for this platform. Its CA file is named with forward
# slashes: the path becomes a C string in the program. The web base names the
# host "localhost": with a CA file, libcurl checks the certificate by its DNS
# names only.
ca=$work/ca.pem
ca_windows=$(winepath -w "$ca" 2>/dev/null | tr '\\' /)
[[ -n $ca_windows ]] || fail "winepath could not name $ca"
zip=$(QUORVANE_WINDOWS_BUILD_DIR=$work/build QUORVANE_DIST_DIR=$work/dist "$repo/scripts/windows_package.sh" \
  -DQUORVANE_WEB_BASE="https://localhost:$web_port" \
  -DQUORVANE_MOBILE_API_BASE="http://127.0.0.1:$mobile_port" \
  -DQUORVANE_CA_BUNDLE="$ca_windows" 2>"$work/package.log") || { cat "$work/package.log"; fail "the package did not build"; }
rm -rf "$work/unzipped" "$work/working" "$work/downloads"
mkdir -p "$work/unzipped" "$work/working" "$work/downloads"
unzip -q "$zip" -d "$work/unzipped"
exe=$(find "$work/unzipped" -name quorvane-downloader.exe)
[[ -n $exe ]] || fail "no quorvane-downloader.exe in $zip"

# One X server on a free display.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")

# The platform; every answer it sends is logged. It runs until its standard
# input (a pipe this script holds open) closes.
rm -f "$work/server_input"
mkfifo "$work/server_input"
"$server" "$web_port" "$mobile_port" "$ca" "$work/expected" <"$work/server_input" >"$work/answers.log" 2>&1 &
pids+=($!)
exec 7>"$work/server_input"
for _ in $(seq 200); do grep -q '^ready' "$work/answers.log" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/answers.log" || fail "the platform server did not start"

# waits_for PATTERN [SECONDS]: until an answer matching PATTERN was sent.
waits_for() {
  local seconds=${2:-30}
  for _ in $(seq $((seconds * 20))); do
    grep -q -E "$1" "$work/answers.log" && return 0
    sleep 0.05
  done
  fail "no answer matching '$1' within $seconds s"
}

# Only the package's DLLs and Wine's own, as on a machine with nothing installed.
(cd "$work/working" && WINEPATH="" exec wine "$exe" >"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
window=$(visible_window Quorvane 60)
[[ -n $window ]] || fail "no window within 60 s"
sleep 1

# Wine draws the frame and the caption inside the X window: the client area
# (917x564, fixed) sits at the bottom, centred.
eval "$(xdotool getwindowgeometry --shell "$window")"
frame=$(((WIDTH - 917) / 2))
top=$((HEIGHT - 564 - frame))
say "window $WIDTH x $HEIGHT, client area at +$frame+$top"
click_at() { xdotool mousemove --window "$window" $(($1 + frame)) $(($2 + top)) click 1; sleep 0.2; }
# Keys go through the X server's test extension to the focused window, as a
# keyboard's do: events sent to a window would reach Wine without Shift.
type_into() {
  click_at "$1" "$2"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 40 "$3"
  sleep 0.2
}
# Chinese has no keys of its own: xdotool lends it a spare key code, which
# Wine reads once only. It is pasted, as a user with no Chinese input method
# would, through the X clipboard that Wine shares with Windows'.
paste_into() {
  click_at "$1" "$2"
  xdotool key ctrl+a BackSpace
  printf '%s' "$3" | xclip -selection clipboard
  sleep 0.2
  xdotool key ctrl+v
  sleep 0.2
}
# The progress bar (Progressbar1), whose text and colour tell how a run ended,
# as pixels of the screen.
bar_pixels() { import -window "$window" -crop "904x22+$((5 + frame))+$((444 + top))" +repage "$1"; }
bar_pixels "$work/bar_start.png"

# Search, list an album by its link.
paste_into 269 22 "窗口测试"
click_at 600 22
waits_for '^answer 200 /revision/search'
type_into 269 59 "https://www.quorvane.com/album/30000001"
click_at 600 60
waits_for '^answer 200 /mobile/v1/album/track/.*albumId=30000001'
sleep 0.5

# Download every track into a folder typed as a Windows path.
folder=$(winepath -w "$work/downloads/retried")
type_into 269 97 "$folder"
click_at 700 126
xdotool key ctrl+a
click_at 787 59
waits_for '^answer 503 /audio/30000001/2'
waits_for '^answer 200 /audio/30000001/2' 30
for _ in $(seq 1000); do
  [[ $(find "$work/downloads/retried" -name '*.mp3' | wc -l) -ge 2 ]] && break
  sleep 0.1
done
sleep 0.5
cmp "$work/downloads/retried/第1集 开始.mp3" "$work/expected/30000001-1.mp3" || fail "track 1 differs from what was sent"
cmp "$work/downloads/retried/第2集 重试.mp3" "$work/expected/30000001-2.mp3" || fail "the retried track differs from what was sent"
bar_pixels "$work/bar_done.png"
say "album 1: both tracks arrived byte for byte, track 2 after a 503 and a retry"

# An album with a track that fails: the bar tells, unlike after a run that succeeded.
type_into 269 59 "https://www.quorvane.com/album/30000002"
click_at 600 60
waits_for '^answer 200 /mobile/v1/album/track/.*albumId=30000002'
sleep 0.5
folder=$(winepath -w "$work/downloads/failing")
type_into 269 97 "$folder"
click_at 700 126
xdotool key ctrl+a
click_at 787 59
waits_for '^answer 404 /audio/30000002/2'
for _ in $(seq 1000); do
  [[ -f "$work/downloads/failing/第1集 成功.mp3" ]] && break
  sleep 0.1
done
sleep 1
cmp "$work/downloads/failing/第1集 成功.mp3" "$work/expected/30000002-1.mp3" || fail "track 1 of album 2 differs"
[[ ! -e "$work/downloads/failing/第2集 失败.mp3" ]] || fail "the track that answered 404 was written"
bar_pixels "$work/bar_failed.png"
if compare -metric AE "$work/bar_done.png" "$work/bar_failed.png" null: 2>/dev/null; then
  fail "the bar looks the same after a failed track as after a run without failures"
fi
if compare -metric AE "$work/bar_start.png" "$work/bar_done.png" null: 2>/dev/null; then
  fail "the bar did not change after a download"
fi
say "album 2: track 1 arrived, track 2 (404) was not written, the bar changed to tell"
[[ -n ${QUORVANE_WINDOW_SCREENSHOT:-} ]] && import -window "$window" "$QUORVANE_WINDOW_SCREENSHOT"

# Close as a user does (Alt+F4); the process ends within 2 s.
xdotool key alt+F4
closed=$(date +%s.%N)
for _ in $(seq 1000); do
  kill -0 "$program" 2>/dev/null || break
  [[ $(awk -v a="$closed" -v b="$(date +%s.%N)" "BEGIN { print (b - a > ${QUORVANE_CLOSE_LIMIT:-2}) }") == 1 ]] && break
  sleep 0.02
done
kill -0 "$program" 2>/dev/null && fail "the program still runs 2 s after its window was closed"
took=$(awk -v a="$closed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
wait "$program" || fail "the program exited with $?"
say "closed; the process ended within $took s"
