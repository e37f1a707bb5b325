#!/usr/bin/env bash
# The packaged Windows program under Wine in Xvfb, driven as a user would with
# the mouse and the keyboard (xdotool), against the native fake platform
# (tests/windows/window_platform_server.cpp) on 127.0.0.1, through the proxy
# set in the user's Internet settings (tests/windows/logging_proxy.py):
#   the window's frame as Windows sees it (PROBE: no sizing border, no
#   maximize box, a maximize request leaves it as it was), search the keyword
#   窗口测试, list an album by its link, pick a folder with the system's folder
#   picker (Escape changes nothing) and download the album into it (byte for
#   byte, one track retried after a 503), download an album with a track that
#   answers 404 (the bar tells of the failure, the failure's line is in the
#   file standard error goes to while the program still runs), close the
#   window (the process ends within 2 s); the taskbar button's progress went
#   to the shell's ITaskbarList3 (Wine's notes of the calls); every request
#   went through the proxy, and the program left nothing in the user's
#   registry or folders.
# The package is built by scripts/windows_package.sh with its bases on that
# platform. Wine finds nothing but the package's own DLLs and its own, and
# Windows' fonts (fonts-wine's, and a CJK one under the name of Windows'
# Chinese UI font).
#
#   scripts/windows_window_test.sh WORK_DIR SERVER PROBE
#
# SERVER is the native window_platform_server, PROBE the cross-built
# frame_probe.exe. The package is built in QUORVANE_WINDOWS_BUILD_DIR
# (default WORK_DIR/build). Screenshots of the window after the downloads and of the
# folder picker go to WORK_DIR (window.png, folder-picker.png); with
# QUORVANE_WINDOW_SCREENSHOT set, the window's is copied there too.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows_env.sh
source "$repo/scripts/windows_env.sh"
work=${1:?usage: windows_window_test.sh WORK_DIR SERVER PROBE}
server=${2:?usage: windows_window_test.sh WORK_DIR SERVER PROBE}
probe=${3:?usage: windows_window_test.sh WORK_DIR SERVER PROBE}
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

# The prefix's settings are made before the X server below starts.
unset DISPLAY
# shellcheck source=wine_desktop_lib.sh
source "$repo/scripts/wine_desktop_lib.sh"
wine_unmanaged_windows
wine_chinese_desktop

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
web_port=$(free_port)
mobile_port=$(free_port)
[[ $web_port != "$mobile_port" ]] || mobile_port=$(free_port)

internet='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # The prefix goes on without a proxy, as it came.
  for value in ProxyEnable ProxyServer ProxyOverride; do
    DISPLAY="" timeout 60 wine reg delete "$internet" /v "$value" /f >/dev/null 2>&1 || true
  done
  DISPLAY="" timeout 60 wine reg delete "$internet\Connections" /v DefaultConnectionSettings /f >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The proxy of the user's Internet settings: a logging one on loopback, for
# both schemes. "<-loopback>" takes the platform's loopback addresses out of
# the names Windows sends direct by itself. Windows' settings keep it twice:
# as the values below, and in the Connections key's binary record, the one
# WinHttpGetIEProxyConfigForCurrentUser reads (Wine reads only that).
rm -f "$work/proxy_input" "$work/proxy.log"
mkfifo "$work/proxy_input"
python3 "$repo/tests/windows/logging_proxy.py" "$work/proxy.log" <"$work/proxy_input" >"$work/proxy.out" 2>&1 &
pids+=($!)
exec 8>"$work/proxy_input"
for _ in $(seq 200); do grep -q '^ready' "$work/proxy.out" 2>/dev/null && break; sleep 0.05; done
proxy_port=$(sed -n 's/^ready //p' "$work/proxy.out")
[[ -n $proxy_port ]] || fail "the proxy did not start"
proxy_servers="http=127.0.0.1:$proxy_port;https=127.0.0.1:$proxy_port"
proxy_bypass="<-loopback>"
reg_add "$internet" /v ProxyEnable /t REG_DWORD /d 1
reg_add "$internet" /v ProxyServer /d "$proxy_servers"
reg_add "$internet" /v ProxyOverride /d "$proxy_bypass"
connection_record=$(python3 -c '
import struct, sys
servers, bypass = (text.encode() for text in sys.argv[1:])
# version, change counter, flags (direct and manual proxy), the proxy list,
# the bypass list, no configuration script, then what Windows keeps of
# automatic detection.
record = struct.pack("<III", 0x46, 1, 0x3)
for text in (servers, bypass, b""):
    record += struct.pack("<I", len(text)) + text
print((record + bytes(32)).hex())' "$proxy_servers" "$proxy_bypass")
reg_add "$internet\Connections" /v DefaultConnectionSettings /t REG_BINARY /d "$connection_record"

# What the user's registry and folders hold: the program's run must change
# nothing there (compared at the end).
state_snapshot() {
  DISPLAY="" timeout 60 wine reg export HKCU "$(winepath -w "$work/$1.reg")" /y >/dev/null 2>&1 ||
    fail "could not export the user's registry"
  # reg writes UTF-16. Left out: what Wine's own libraries make the first
  # time a program needs them, which exists on every Windows: the empty keys
  # of the user's certificate stores (crypt32, for TLS), the empty folders
  # of the system's revocation cache (cryptnet) and Wine's temporary system
  # parameters; values and files in them would still show.
  iconv -f UTF-16 -t UTF-8 "$work/$1.reg" | tr -d '\r' |
    grep -v -E '^$|^\[HKEY_CURRENT_USER\\Software\\(Microsoft\\SystemCertificates|Wine\\Temporary System Parameters)[]\\]' \
      >"$work/$1-registry.txt"
  (cd "$WINEPREFIX/drive_c/users" && find . -type d -printf '%p/\n' -o -printf '%p %s %T@\n' | sort) |
    grep -v -E '^\./[^/]+/AppData/LocalLow/(Microsoft/(CryptnetUrlCache/([A-Za-z]+/)?)?)?$' >"$work/$1-users.txt"
}

# The program, built for this platform. Its CA file is named with forward
# slashes: the path becomes a C string in the program. The web base names the
# host "localhost": with a CA file, libcurl checks the certificate by its DNS
# names only.
ca=$work/ca.pem
ca_windows=$(winepath -w "$ca" 2>/dev/null | tr '\\' /)
[[ -n $ca_windows ]] || fail "winepath could not name $ca"
zip=$(QUORVANE_WINDOWS_BUILD_DIR=${QUORVANE_WINDOWS_BUILD_DIR:-$work/build} QUORVANE_DIST_DIR=$work/dist "$repo/scripts/windows_package.sh" \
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

state_snapshot before
# Only the package's DLLs and Wine's own, as on a machine with nothing installed.
# Wine notes the first call of each kind that reaches its taskbar list
# (explorerframe, in older Wines ieframe) on the same standard error.
(cd "$work/working" && WINEPATH="" WINEDEBUG=-all,fixme+explorerframe,fixme+ieframe exec wine "$exe" \
  >"$work/program.log" 2>&1) &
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

# The frame as Windows sees it, read by a program of our own in the same
# session; then a double click on the caption drawn by Wine, as a user's.
geometry=$(xdotool getwindowgeometry "$window" | tail -n +2)
WINEPATH="" timeout 60 wine "$probe" Quorvane >"$work/frame.log" 2>&1 || { sed 's/^/    /' "$work/frame.log"; fail "the window's frame is not that of a window of fixed size"; }
sed 's/^/    /' "$work/frame.log"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((top / 2)) click --repeat 2 --delay 100 1
sleep 0.5
[[ $(xdotool getwindowgeometry "$window" | tail -n +2) == "$geometry" ]] || fail "a double click on the caption changed the window"
say "frame: no sizing border, no maximize box; SC_MAXIMIZE and a double click on the caption leave the window as it was"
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

# Entry3's text, as a user would copy it out. A loaded machine took longer
# than 0.3 s to pass the copy on to X: the clipboard is read until it no
# longer holds the mark put there first (up to 10 s).
entry3_text() {
  local mark="<not copied yet>" copied=""
  printf '%s' "$mark" | xclip -selection clipboard
  click_at 269 97
  xdotool key ctrl+a ctrl+c
  for _ in $(seq 50); do
    sleep 0.2
    copied=$(xclip -o -selection clipboard 2>/dev/null) || copied=$mark
    [[ $copied != "$mark" ]] && break
  done
  printf '%s\n' "$copied"
}
# 选择目录 (Button4) opens the system's folder picker; waits for it.
open_folder_picker() {
  click_at 600 97
  picker=$(timeout 20 xdotool search --sync --onlyvisible --name '^Select Folder$' | head -n1) || true
  [[ -n $picker ]] || fail "选择目录 opened no folder picker within 20 s"
  xdotool windowfocus "$picker" 2>/dev/null || true
  sleep 0.5
}
picker_closes() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Select Folder$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the folder picker did not close"
}

# Download every track into a folder picked with the system's picker: it
# opens modal at the folder a download would use now (a name typed there is
# taken in it: "kept" does not exist, so the working folder), Escape leaves
# Entry3 as it was, and a folder typed into its name field and Enter land in
# Entry3 as a Windows path.
mkdir -p "$work/working/picked here" "$work/downloads/retried"
type_into 269 97 "kept"
open_folder_picker
import -window root "$work/folder-picker.png"
xdotool key Escape
picker_closes
[[ $(entry3_text) == kept ]] || fail "Escape in the folder picker changed Entry3"
# pick_folder TYPED EXPECTED: types into the picker's name field, Enter.
pick_folder() {
  open_folder_picker
  xdotool type --delay 40 "$1"
  xdotool key Return
  picker_closes
  local held
  held=$(entry3_text)
  [[ $held == "$2" ]] || fail "picking '$1' put '$held' into Entry3, not '$2'"
}
pick_folder "picked here" "$(winepath -w "$work/working/picked here")"
folder=$(winepath -w "$work/downloads/retried")
pick_folder "$folder" "$folder"
say "folder picker: opened at the working folder, Escape kept Entry3, the folder typed into it and Enter landed there"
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
# Standard error goes to a file: the failure's line is there while the
# program runs, not only once it has exited.
kill -0 "$program" 2>/dev/null || fail "the program ended by itself"
grep -q -E '^download: .*404' "$work/program.log" ||
  { sed 's/^/    /' "$work/program.log" | tail -20; fail "the failure's line is not in the file standard error goes to while the program runs"; }
say "standard error: the failure's line was in its file while the program ran: $(grep -m1 -E '^download: .*404' "$work/program.log")"
# The taskbar button's progress reached the shell's ITaskbarList3: the normal
# look (TBPF_NORMAL, 2) first, and a fill out of 1000 (0x3e8).
grep -q -E 'taskbar_list_SetProgressState .*flags 2 ' "$work/program.log" ||
  fail "the taskbar button's progress state did not reach the shell (no SetProgressState with TBPF_NORMAL)"
grep -q -E 'taskbar_list_SetProgressValue .*ullTotal 3e8 ' "$work/program.log" ||
  fail "the taskbar button's fill did not reach the shell (no SetProgressValue out of 1000)"
say "taskbar button: SetProgressState and SetProgressValue reached the shell's ITaskbarList3"
import -window "$window" "$work/window.png"
[[ -n ${QUORVANE_WINDOW_SCREENSHOT:-} ]] && cp "$work/window.png" "$QUORVANE_WINDOW_SCREENSHOT"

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

# Every call went through the user's proxy: GET for the mobile API, CONNECT
# for the web site's HTTPS.
grep -q -E "^GET http://127\.0\.0\.1:$mobile_port/mobile/v1/album/track/.*albumId=30000001" "$work/proxy.log" ||
  fail "the track pages did not go through the user's proxy"
grep -q -E "^CONNECT localhost:$web_port\$" "$work/proxy.log" || fail "the search did not go through the user's proxy"
say "proxy of the user's settings: $(grep -c -E '^GET ' "$work/proxy.log") GET, $(grep -c -E '^CONNECT ' "$work/proxy.log") CONNECT"

# Nothing of the program's in the user's registry or folders.
state_snapshot after
diff "$work/before-registry.txt" "$work/after-registry.txt" >"$work/registry.diff" || true
diff "$work/before-users.txt" "$work/after-users.txt" >"$work/users.diff" || true
if [[ -s $work/registry.diff || -s $work/users.diff ]]; then
  cat "$work/registry.diff" "$work/users.diff" | head -40
  fail "the run left something in the user's registry or folders"
fi
say "nothing new in the user's registry or folders"
