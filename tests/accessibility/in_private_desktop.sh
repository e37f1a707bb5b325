#!/bin/sh
# in_private_desktop.sh COMMAND...: runs COMMAND on an Xvfb display of its
# own, in a D-Bus session of its own, where the accessibility bus and its
# registry start when first asked for. Nothing of the user's desktop or
# session is seen or touched.
set -eu
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/private_display.sh"
start_private_display "$work"
# The program under test talks AT-SPI from its start, as with a screen
# reader running, on the X11 display rather than offscreen.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- "$@"
