# Shared by the scripts (sourced, not run).
#
#   say TEXT...        a line on standard error (after $say_prefix, if set)
#   fail TEXT...       "FAILED: $task (TEXT)" on standard error, then exit 1;
#                      a function on_failure, if the script has one, runs first
#   now                seconds since the epoch, with fractions
#   elapsed START      "12.3 s" since START (a value of now)
#   configure_logged WHAT LOG CMAKE_ARGS...
#                      cmake, its output in LOG; on failure LOG's end, then fail
#   build_logged WHAT LOG BUILD_DIR TARGETS...
#                      Ninja at nice 10 with $jobs jobs (default 4), its output
#                      in LOG; on failure the errors in LOG, then fail
#   has_history REPO         whether REPO is the top of a git checkout
#   source_date_epoch REPO   the time every packaged file carries
#   write_checksums DIST     DIST/SHA256SUMS of the packages in DIST
#   visible_window NAME SECONDS  the first visible X window whose name matches
#                            NAME, within SECONDS (empty if none)

task=${task:-${0##*/}}

say() { echo "${say_prefix:-}$*" >&2; }

fail() {
  if declare -F on_failure >/dev/null; then on_failure || true; fi
  say "FAILED: $task ($*)"
  exit 1
}

now() { date +%s.%N; }

elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

configure_logged() {
  local what=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  cmake "$@" >"$log" 2>&1 || { tail -30 "$log" >&2; fail "$what: configure (log: $log)"; }
}

build_logged() {
  local what=$1 log=$2 dir=$3
  shift 3
  nice -n 10 ninja -C "$dir" -j "${jobs:-4}" "$@" >"$log" 2>&1 ||
    { grep -E -A10 'FAILED|error' "$log" | head -60 >&2; fail "$what: build (log: $log)"; }
}

# A tree without history (an unpacked source archive) has none, even when it
# lies inside another checkout, or when git is not installed.
has_history() {
  command -v git >/dev/null || return 1
  local top
  top=$(git -C "$1" rev-parse --show-toplevel 2>/dev/null) || return 1
  [[ $(realpath "$top") == "$(realpath "$1")" ]]
}

# A package made from one commit is the same file whenever it is made: its
# times are the commit's. Outside a git checkout (an unpacked source
# tarball) the time of its CMakeLists.txt stands in: in an archive of a
# commit, every file carries the commit's time.
source_date_epoch() {
  local repo=$1
  if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    echo "$SOURCE_DATE_EPOCH"
  elif has_history "$repo"; then
    git -C "$repo" log -1 --format=%ct
  else
    stat -c %Y "$repo/CMakeLists.txt"
  fi
}

write_checksums() {
  (
    cd "$1"
    shopt -s nullglob
    local packages=(*.zip *-setup.exe *.deb)
    [[ ${#packages[@]} -gt 0 ]] || exit 0
    sha256sum -- "${packages[@]}" >SHA256SUMS
  )
}

# Asked again and again rather than with xdotool's --sync: a window that goes
# while xdotool looks at it (Wine makes and drops a few) ends xdotool with an
# X error.
visible_window() {
  local found=""
  for _ in $(seq $(($2 * 2))); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [[ -n $found ]] && break
    sleep 0.5
  done
  echo "$found"
}
