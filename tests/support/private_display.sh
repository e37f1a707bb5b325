# Sourced by the tests that need an X display of their own (sh).
#
#   start_private_display WORK   starts Xvfb on the first free display,
#                                keeps its pid in $xvfb and exports DISPLAY;
#                                its log goes to WORK/xvfb.log
start_private_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  [ -s "$1/display" ] || { echo "Xvfb did not start:" >&2; cat "$1/xvfb.log" >&2; exit 1; }
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}
