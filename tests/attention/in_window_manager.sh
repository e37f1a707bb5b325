#!/bin/sh
# in_window_manager.sh COMMAND...: runs COMMAND on an Xvfb display of its
# own under a window manager (openbox), the one that reads a window's call
# for attention and ends it when the window is activated. Exits 77 with a
# "SKIPPED" line where no window manager is installed.
set -eu
command -v openbox >/dev/null 2>&1 || {
  echo "SKIPPED: no window manager to read the call for attention (openbox; scripts/install_deps.sh installs it)"
  exit 77
}
work=$(mktemp -d)
xvfb=
wm=
trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/private_display.sh"
start_private_display "$work"
# Its own configuration home: nothing of the user's is read or written.
XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
# A D-Bus session of its own, as a desktop has: Qt on X11 asks it for the
# desktop's settings, and nothing of the user's session is seen.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- "$@"
