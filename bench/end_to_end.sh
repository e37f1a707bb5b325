#!/usr/bin/env bash
# The end-to-end bench: the Release downloader, built with both bases on a
# fake platform that runs as its own process on loopback, driven with mouse
# and keys in a real X server (Xvfb), beside one curl process per phase that
# fetches the same URLs over one connection. The table comes from the
# server's own log. It prints figures and never fails on speed.
#
#   bench/end_to_end.sh [RUNS]      (default 3)
#
# Each run goes through three profiles (E2E_PROFILES picks some of them):
#   loopback  the platform answers at once;
#   network   each answer starts 20 ms after its request, audio at 100 Mbit/s;
#   loaded    loopback, with two CPU-bound processes at nice 10 throughout.
# Each run has three phases: search, album (a 500-page walk) and download;
# E2E_PHASES picks some of them ("download" alone takes the download album).
# The CPU seconds of the program (and of each of its threads) and of curl
# are taken per phase, and the report tells each goal met or not met.
#
# With E2E_PERF=FOLDER, `perf record -a -g` (Debian package linux-perf)
# records the whole machine during each phase of the program, into
# FOLDER/<phase>_<run>.data, for `perf report -i`; E2E_PERF_RECORD replaces
# "record -a -g" (say "sched record" for `perf sched timehist -i`).
#
# Needs xvfb, xdotool and curl (Debian packages of those names) besides the
# build's own dependencies; with GNU time (package "time") it also reports
# curl's peak memory. Everything lives under build/end_to_end.
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/end_to_end
build=$work/build
bin=$build/bench
web_port=47443
mobile_port=47480
keyword=基准
long_album=40000001
download_album=40000002
profiles=${E2E_PROFILES:-loopback network loaded}
phases=${E2E_PHASES:-search album download}
ticks=$(getconf CLK_TCK)

for tool in Xvfb xdotool curl; do
  command -v "$tool" >/dev/null || { echo "end_to_end.sh: needs $tool (apt-get install xvfb xdotool curl)" >&2; exit 1; }
done
for port in $web_port $mobile_port; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "end_to_end.sh: port $port on 127.0.0.1 is taken" >&2
    exit 1
  fi
done

echo "== building (Release, bases on 127.0.0.1:$web_port and :$mobile_port) in $build"
mkdir -p "$work"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_WEB_BASE="https://127.0.0.1:$web_port" \
  -DQUORVANE_MOBILE_API_BASE="http://127.0.0.1:$mobile_port" \
  -DQUORVANE_CA_BUNDLE="$work/ca.pem" >/dev/null
cmake --build "$build" --target quorvane-downloader platform_server plain_window x_probe x_close e2e_report >/dev/null
# E2E_PROGRAM runs another build of the program against the same bench, to
# compare two builds run by run (it must use the same bases and CA file).
program=${E2E_PROGRAM:-$build/app/quorvane-downloader}

pids=()
profile=
load_pids=()
cleanup() {
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A phase that failed leaves its perf recording running: end it first.
  if [ -n "$profile" ]; then kill -INT "$profile" 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# One X server for all runs, on a free display number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

start_profile() {  # phase run
  [ -n "${E2E_PERF:-}" ] || return 0
  mkdir -p "$E2E_PERF"
  # shellcheck disable=SC2086 # the words of the perf command
  perf ${E2E_PERF_RECORD:-record -a -g} -o "$E2E_PERF/$1_$2.data" >/dev/null 2>&1 &
  profile=$!
  sleep 0.5  # perf is recording before the phase starts
}
stop_profile() {
  [ -n "$profile" ] || return 0
  kill -INT "$profile"; wait "$profile" || true
  profile=
}

# Waits until the server has answered `count` requests in all; the server
# tells, so nothing polls beside the program.
wait_for_answers() {
  local count=$1 reply
  echo "notify $count" >&"${SERVER[1]}"
  read -r reply <&"${SERVER[0]}"
  [ "$reply" = "reached $count" ] && return 0
  echo "end_to_end.sh: the server answered ${reply#timeout } of $count requests" >&2
  return 1
}
wanted() { [[ " $phases " == *" $1 "* ]]; }
# Window-relative clicks at the middle of a widget.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
type_into() {  # x y text: click into a field, replace its text
  click_at "$1" "$2"
  xdotool key --window "$window" ctrl+a BackSpace
  xdotool type --window "$window" --delay 20 "$3"
}
kib_of() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
# The targets the program asked for, in order, of one kind of request.
targets() { awk -v pat="$2" '$1 == "recv" && $5 ~ pat { print $5 }' "$1"; }
curl_config() {  # base output_folder: one url/output pair per target on stdin
  local base=$1 out=$2 n=0
  while read -r target; do
    n=$((n + 1))
    echo "url = \"$base$target\""
    if [ "$out" = /dev/null ]; then echo 'output = "/dev/null"'; else echo "output = \"$out/$n.mp3\""; fi
  done
}


# CPU milliseconds the process has used so far, its ended threads included.
cpu_ms() {
  local line fields
  read -r line <"/proc/$1/stat"
  read -ra fields <<<"${line##*) }"
  echo $(((fields[11] + fields[12]) * 1000 / ticks))
}
# "TID NAME TICKS" for each thread the process has now; NAME is "ui" for
# the UI thread (the process's first) and has no spaces.
thread_ticks() {
  local stat line fields name tid
  for stat in /proc/"$1"/task/*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    tid=${line%% *}
    name=${line#*(}; name=${name%)*}; name=${name// /_}
    [ "$tid" = "$1" ] && name=ui
    read -ra fields <<<"${line##*) }"
    echo "$tid $name $((fields[11] + fields[12]))"
  done
}
# Until TERM: the newest ticks of every thread seen, so a worker that ends
# within the phase still counts; then prints them.
sample_threads() {  # pid
  local stop=0
  trap 'stop=1' TERM
  declare -A seen
  while [ $stop = 0 ] && [ -d "/proc/$1" ]; do
    while read -r tid name count; do seen[$tid]="$name $count"; done < <(thread_ticks "$1")
    sleep 0.2
  done
  while read -r tid name count; do seen[$tid]="$name $count"; done < <(thread_ticks "$1")
  for tid in "${!seen[@]}"; do echo "$tid ${seen[$tid]}"; done
}
phase_begin() {  # phase pid dir
  cpu_begin=$(cpu_ms "$2")
  thread_ticks "$2" >"$3/threads_$1_before"
  sample_threads "$2" >"$3/threads_$1_after" &
  sampler=$!
}
phase_end() {  # phase pid dir
  sleep 0.2  # the window takes the last page's rows
  echo "cpu_$1_ms $(($(cpu_ms "$2") - cpu_begin))" >>"$3/figures"
  kill -TERM "$sampler"; wait "$sampler" || true
  # Per thread kind: the UI thread, the workers (named like the program), Qt's own by name.
  awk -v phase="$1" -v prog="$(head -c 15 "/proc/$2/comm")" -v tick="$ticks" '
    FNR == NR { before[$1] = $3; next }
    { kind = $2 == prog ? "worker" : $2; ms[kind] += ($3 - before[$1]) * 1000 / tick }
    END { for (kind in ms) printf "thread_%s_%s_ms %d\n", phase, kind, ms[kind] }
  ' "$3/threads_$1_before" "$3/threads_$1_after" >>"$3/figures"
}
# Runs curl, adding its CPU milliseconds (its rusage, from bash's `time`)
# and, with GNU time (Debian package "time"), its peak memory to the figures.
curl_phase() {  # phase dir curl-args...
  local phase=$1 dir=$2 TIMEFORMAT='%3U %3S' spent
  shift 2
  local peak=()
  [ -x /usr/bin/time ] && peak=(/usr/bin/time -f '%M' -o "$dir/curl_peak_$phase")
  spent=$( { time "${peak[@]}" curl "$@" >/dev/null 2>&1; } 2>&1 )
  echo "curl_cpu_${phase}_ms $(awk '{ printf "%d", ($1 + $2) * 1000 }' <<<"$spent")" >>"$dir/figures"
  if [ -s "$dir/curl_peak_$phase" ]; then
    echo "curl_${phase}_peak_kib $(tail -n1 "$dir/curl_peak_$phase")" >>"$dir/figures"
  fi
}

run_once() {
  local run=$1 kind=$2 dir=$work/run_${1}_$2
  rm -rf "$dir"
  mkdir -p "$dir/working" "$dir/program_files" "$dir/curl_files"
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >"$dir/figures"
  echo "profile $kind" >>"$dir/figures"
  local log=$dir/server.log
  local network=()
  [ "$kind" = network ] && network=(20 100)
  if [ "$kind" = loaded ]; then
    for _ in 1 2; do nice -n 10 sh -c 'while :; do :; done' & load_pids+=($!); done
  fi

  coproc SERVER { exec "$bin/platform_server" $web_port $mobile_port "$work/ca.pem" "$log" "${network[@]}"; }
  pids+=("$SERVER_PID")
  local ready
  read -r ready <&"${SERVER[0]}"
  [[ $ready == ready* ]] || { echo "end_to_end.sh: the platform server did not start" >&2; exit 1; }

  (cd "$dir/working" && exec "$program") &
  local program_pid=$!
  pids+=("$program_pid")
  window=$(xdotool search --sync --onlyvisible --pid "$program_pid" --name Quorvane | head -n1)
  sleep 0.5

  local answered=0
  if wanted search; then
    # Search: type the keyword into Entry1, click "搜索".
    type_into 269 22 "$keyword"
    start_profile search "$run"
    phase_begin search "$program_pid" "$dir"
    click_at 600 22
    answered=$((answered + 201))
    wait_for_answers $answered
    phase_end search "$program_pid" "$dir"
    stop_profile
  fi

  if wanted album; then
    # Album: paste its link into Entry2, click "打开链接". On loopback and
    # under load the UI thread is pinged all along, after a second of pings
    # at rest; answering the pings costs the program some CPU of its own, so
    # not over the network, where its CPU is a goal.
    type_into 269 59 "https://www.quorvane.com/album/$long_album"
    local probe=
    if [ "$kind" != network ]; then
      "$bin/x_probe" stall "$window" >"$dir/idle_pings" &
      probe=$!
      sleep 1
      kill -TERM $probe; wait $probe || true
      "$bin/x_probe" stall "$window" >"$dir/walk_pings" &
      probe=$!
    fi
    start_profile album "$run"
    phase_begin album "$program_pid" "$dir"
    click_at 600 60
    answered=$((answered + 501))
    wait_for_answers $answered
    phase_end album "$program_pid" "$dir"
    stop_profile
    if [ -n "$probe" ]; then
      kill -TERM $probe; wait $probe || true
      echo "stall_idle_longest_ms $(cut -d' ' -f1 "$dir/idle_pings")" >>"$dir/figures"
      echo "stall_idle_median_ms $(cut -d' ' -f2 "$dir/idle_pings")" >>"$dir/figures"
      echo "stall_walk_ms $(cut -d' ' -f1 "$dir/walk_pings")" >>"$dir/figures"
    fi
  fi

  if wanted download; then
    # Download: list the download album, set Entry3, select every track, click "下载选中".
    type_into 269 59 "https://www.quorvane.com/album/$download_album"
    click_at 600 60
    answered=$((answered + 2))
    wait_for_answers $answered
    sleep 0.3
    type_into 269 97 "$dir/program_files"
    click_at 700 126
    xdotool key --window "$window" ctrl+a
    sleep 0.3
    echo 5 >"/proc/$program_pid/clear_refs"  # the peak from here on
    echo "rss_before_download_kib $(kib_of "$program_pid" VmRSS)" >>"$dir/figures"
    # A body held in a memory file would not show in the resident size: the
    # peak counts the memory files the program holds open too.
    "$bin/x_probe" memory-files "$program_pid" >"$dir/memory_files" &
    local files_probe=$!
    start_profile download "$run"
    phase_begin download "$program_pid" "$dir"
    click_at 787 59
    answered=$((answered + 11))
    wait_for_answers $answered
    stop_profile
    # Answered is not yet written: wait for the last file to have its name.
    for _ in $(seq 3000); do
      [ "$(ls "$dir/program_files" | grep -c '\.mp3$')" -ge 11 ] && break
      sleep 0.01
    done
    phase_end download "$program_pid" "$dir"
    echo "hwm_after_download_kib $(kib_of "$program_pid" VmHWM)" >>"$dir/figures"
    kill -TERM $files_probe; wait $files_probe || true
    echo "memory_files_peak_kib $(cat "$dir/memory_files")" >>"$dir/figures"
  fi

  # At rest after all that work: three seconds of nothing to do.
  local rest_begin
  rest_begin=$(cpu_ms "$program_pid")
  sleep 3
  echo "rest_cpu_ms $(($(cpu_ms "$program_pid") - rest_begin))" >>"$dir/figures"
  # Closed like a user closes it; the time until the process has gone.
  local closed_at
  closed_at=$(date +%s%N)
  "$build/tests/package/x_close" "$window"
  local line state=
  for _ in $(seq 1000); do
    read -r line 2>/dev/null <"/proc/$program_pid/stat" || break
    state=${line##*) }; state=${state%% *}
    [ "$state" = Z ] && break
    sleep 0.01
  done
  kill "$program_pid" 2>/dev/null || true  # one that did not exit within 10 s
  wait "$program_pid" 2>/dev/null || true
  echo "exit_ms $((($(date +%s%N) - closed_at) / 1000000))" >>"$dir/figures"

  # curl: the same URLs, one process and one connection per phase.
  targets "$log" '^/revision/search' | curl_config "https://127.0.0.1:$web_port" /dev/null >"$dir/curl_search"
  targets "$log" "albumId=$long_album" | curl_config "http://127.0.0.1:$mobile_port" /dev/null >"$dir/curl_album"
  targets "$log" '^/audio/' | curl_config "http://127.0.0.1:$mobile_port" "$dir/curl_files" >"$dir/curl_download"
  if wanted search; then curl_phase search "$dir" -s --cacert "$work/ca.pem" -K "$dir/curl_search"; fi
  if wanted album; then curl_phase album "$dir" -s -K "$dir/curl_album"; fi
  if wanted download; then curl_phase download "$dir" -s -K "$dir/curl_download"; fi

  exec {SERVER[1]}>&-
  wait "$SERVER_PID" || true
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  load_pids=()

  # Start-up: the program beside the same widgets without logic, in turns
  # (on loopback only: it does not talk to the platform).
  local first second
  [ "$kind" = loopback ] || { rm -rf "$dir/program_files" "$dir/curl_files"; echo "   run $run ($kind) done ($(cut -d' ' -f1-3 /proc/loadavg))"; return 0; }
  if ((run % 2)); then first=$program; second=$bin/plain_window; else first=$bin/plain_window; second=$program; fi
  for which in "$first" "$second"; do
    local seconds kib cpu
    read -r seconds kib cpu < <(cd "$dir/working" && "$bin/x_probe" startup -- "$which")
    if [ "$which" = "$program" ]; then name=program; else name=plain; fi
    echo "startup_${name}_s $seconds" >>"$dir/figures"
    echo "startup_${name}_kib $kib" >>"$dir/figures"
    echo "startup_${name}_cpu_s $cpu" >>"$dir/figures"
  done
  rm -rf "$dir/program_files" "$dir/curl_files"
  echo "   run $run ($kind) done ($(cut -d' ' -f1-3 /proc/loadavg))"
}

folders=()
for run in $(seq "$runs"); do
  for kind in $profiles; do
    run_once "$run" "$kind"
    folders+=("$work/run_${run}_$kind")
  done
done
echo
"$bin/e2e_report" "${folders[@]}"
