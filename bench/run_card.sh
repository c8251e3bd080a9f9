#!/usr/bin/env bash
# Runs the real card under Xvfb and reads what it costs from /proc.
#
#   run_card.sh [--screen WxH] [--starts N] [--label TEXT] <program> [NAME=VALUE...]
#
# NAME=VALUE pairs go into the program's environment (for instance
# SDL_RENDER_DRIVER=software). The shim is looked for next to the program or
# in bench/ beside it; KITTYCARD_PRESENT_SHIM names it for a program built
# elsewhere. Figures:
#   - first picture: from the moment the script starts the program to the
#     moment the first frame of the card's loop is presented (the first
#     present with anything on it: before it come only the black frames of
#     opening the display); median of --starts runs (default 5), each ended
#     with SIGTERM once its first picture is out; and how much of it passed
#     before the program's own code started (exec and loading libraries);
#   - CPU: utime + stime of the whole process (all threads, /proc/PID/stat)
#     over 15 s after an 8 s warm-up, in % of one core; the same for Xvfb,
#     which copies each presented frame to its screen;
#   - frames a second over those 15 s, counted by the preloaded
#     kittycard-present-shim as SDL presents them;
#   - peak resident memory (VmHWM) and threads at the end; whether OpenGL
#     (libGL, libEGL, Mesa's drivers) is mapped.
set -uo pipefail

screen=1024x768
starts=5
label=""
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --starts) starts=$2; shift 2 ;;
    --label) label=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--screen WxH] [--starts N] [--label TEXT] <program> [NAME=VALUE...]" >&2; exit 2; }
program=$(realpath "$1"); shift
extra_env=("$@")
label=${label:-$(basename "$program")}
here=$(cd "$(dirname "$0")" && pwd)
shim=${KITTYCARD_PRESENT_SHIM:-$(dirname "$program")/bench/libkittycard-present-shim.so}
[ -f "$shim" ] || shim=$(dirname "$program")/libkittycard-present-shim.so
[ -f "$shim" ] || { echo "no kittycard-present-shim next to $program (build the bench targets)" >&2; exit 2; }
for tool in Xvfb xdpyinfo; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }; done

work=$(mktemp -d)
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
# -noreset: a server that resets when its last client leaves drops whoever
# connects in that moment.
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
card_pid=""
cleanup() {
  [ -n "$card_pid" ] && kill "$card_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The shim's five figures: presents, first present, first picture, last
# present, shim loaded.
figures() { od -An -t d8 -v "$1" 2>/dev/null | tr -s ' \n' ' '; }
now_ns() { local t=$EPOCHREALTIME; echo $(( ${t%.*} * 1000000000 + 10#${t#*.} * 1000 )); }

start_card() {  # start_card <log file>; sets card_pid and started_ns
  started_ns=$(now_ns)
  (
    export DISPLAY="$display" LD_PRELOAD="$shim" KITTYCARD_PRESENT_LOG="$1"
    for pair in "${extra_env[@]}"; do export "${pair?}"; done
    exec "$program" >>"$work/card.out" 2>&1
  ) &
  card_pid=$!
}
stop_card() {
  kill -TERM "$card_pid" 2>/dev/null
  wait "$card_pid" 2>/dev/null
  card_pid=""
}

# First picture, --starts times.
firsts=()
loads=()
for i in $(seq "$starts"); do
  log="$work/start$i"
  start_card "$log"
  first=0
  for _ in $(seq 500); do
    read -r _ _ first _ loaded <<<"$(figures "$log")"
    [ "${first:-0}" -gt 0 ] && break
    kill -0 "$card_pid" 2>/dev/null || break
    sleep 0.01
  done
  stop_card
  [ "${first:-0}" -gt 0 ] || { echo "$label: no picture within 5 s: $(tail -n 3 "$work/card.out")" >&2; exit 1; }
  firsts+=($(( (first - started_ns) / 1000000 )))
  loads+=($(( (loaded - started_ns) / 1000000 )))
done
median_of() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
median=$(median_of "${firsts[@]}")
load_median=$(median_of "${loads[@]}")

# The long run.
log="$work/run"
start_card "$log"
sleep 8
kill -0 "$card_pid" 2>/dev/null || { echo "$label: ended early: $(tail -n 3 "$work/card.out")" >&2; exit 1; }
c0=$(cpu_ticks "$card_pid"); x0=$(cpu_ticks "$xvfb_pid"); read -r n0 _ <<<"$(figures "$log")"; t0=$(now_ns)
sleep 15
c1=$(cpu_ticks "$card_pid"); x1=$(cpu_ticks "$xvfb_pid"); read -r n1 _ <<<"$(figures "$log")"; t1=$(now_ns)
hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$card_pid/status")
threads=$(ls "/proc/$card_pid/task" | wc -l)
gl=$(grep -cE 'libGL|libEGL|_dri\.so|libgallium|llvmpipe' "/proc/$card_pid/maps")
stop_card

seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')
awk -v label="$label" -v screen="$screen" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v n=$((n1 - n0)) -v s="$seconds" \
    -v hz="$ticks" -v hwm="$hwm" -v th="$threads" -v gl="$gl" -v first="$median" -v all="${firsts[*]}" \
    -v load="$load_median" 'BEGIN {
  printf "%-30s screen %-9s  CPU %5.1f %% of a core  %4.1f frames/s  VmHWM %6.1f MB  threads %2d  OpenGL %-3s  first picture %4d ms (%d before main; all: %s)  Xvfb %4.1f %%\n",
    label, screen, 100 * c / hz / s, n / s, hwm / 1024, th, (gl > 0 ? "yes" : "no"), first, load, all, 100 * x / hz / s
}'
