#!/usr/bin/env bash
# Runs the real card under Xvfb and reads what it costs from /proc.
#
#   run_card.sh [--screen WxH[xD]] [--starts N] [--warmup S] [--seconds S]
#               [--label TEXT] <program> [NAME=VALUE...] [[--screen WxH[xD]] [--label TEXT] <program> [NAME=VALUE...]]...
#
# --screen sets the screen of the programs after it (default 1024x768, at
# depth 24 unless D says otherwise).
# NAME=VALUE pairs go into the environment of the program before them (for
# instance SDL_RENDER_DRIVER=software). Programs given together run at the
# same time, each under its own Xvfb, so that a comparison shares the
# machine's load. The shim is looked for next to each program or in bench/
# beside it; KITTYCARD_PRESENT_SHIM names it for a program built elsewhere.
# Figures, for each program:
#   - first picture: from the moment the script starts the program to the
#     moment the first frame of the card's loop is presented (the first
#     present with anything on it: before it come only the black frames of
#     opening the display); median of --starts runs (default 5; 0 for none),
#     each ended with SIGTERM once its first picture is out; and how much of
#     it passed before the program's own code started (exec and loading
#     libraries);
#   - frames a second over --seconds (default 15) after --warmup (default 8)
#     seconds, from the time of each present that the preloaded
#     kittycard-present-shim notes as SDL presents them; the mean and the
#     longest interval between two presents, and how many took over 30 ms;
#   - CPU over the same span: utime + stime of the whole process (all
#     threads, /proc/PID/stat) in % of one core; the same for Xvfb, which
#     copies each presented frame to its screen; how often the main thread
#     went to sleep (voluntary context switches) a frame;
#   - peak resident memory (VmHWM) and threads at the end; whether OpenGL
#     (libGL, libEGL, Mesa's drivers) is mapped;
#   - the exit code when Space ends the program.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "$*" >&2; exit 1; }
source "$here/../tests/e2e/xvfb.sh"
usage="usage: $0 [--screen WxH[xD]] [--starts N] [--warmup S] [--seconds S] [--label TEXT] <program> [NAME=VALUE...] ..."

screen=1024x768
starts=5
warmup=8
seconds=15
programs=() labels=() envs=() screens=()
label=""
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --starts) starts=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --label) label=$2; shift 2 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    [A-Za-z_]*=*)
      [ ${#programs[@]} -gt 0 ] || { echo "$usage" >&2; exit 2; }
      envs[-1]+="$1"$'\n'; shift ;;
    *)
      [ -x "$1" ] || { echo "no program at $1" >&2; exit 2; }
      programs+=("$(realpath "$1")")
      labels+=("${label:-$(basename "$1")}")
      screens+=("$screen")
      envs+=("")
      label=""; shift ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || { echo "$usage" >&2; exit 2; }
for tool in Xvfb xdpyinfo xdotool; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }; done
shims=()
for program in "${programs[@]}"; do
  shim=${KITTYCARD_PRESENT_SHIM:-$(dirname "$program")/bench/libkittycard-present-shim.so}
  [ -f "$shim" ] || shim=$(dirname "$program")/libkittycard-present-shim.so
  [ -f "$shim" ] || { echo "no kittycard-present-shim next to $program (build the bench targets)" >&2; exit 2; }
  shims+=("$shim")
done

work=$(mktemp -d)
ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Times the main thread of a process went to sleep of its own accord.
sleeps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2>/dev/null || echo 0; }
# The shim's figures: presents, first picture, shim loaded.
figures() { od -An -t d8 -v -N 24 "$1" 2>/dev/null | tr -s ' \n' ' '; }
# The times of the first <n> presents, one a line.
present_times() { od -An -t d8 -v -j 24 -N $(($2 * 8)) "$1" | tr -s ' ' '\n' | grep .; }
now_ns() { local t=$EPOCHREALTIME; echo $(( ${t%.*} * 1000000000 + 10#${t#*.} * 1000 )); }
median_of() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure <index>: one program under its own Xvfb; its figures go to
# $work/<index>/report.
measure() {
  local i=$1
  local program=${programs[$i]} label=${labels[$i]} shim=${shims[$i]} screen=${screens[$i]} dir="$work/$i"
  mkdir -p "$dir"
  card_pid=""
  trap stop_card_and_xvfb EXIT
  trap 'exit 1' TERM INT
  [[ $screen == *x*x* ]] || screen+=x24
  start_xvfb "$dir/xvfb.log" "$screen"

  start_card() {  # start_card <log file>; sets card_pid and started_ns
    started_ns=$(now_ns)
    (
      export LD_PRELOAD="$shim" KITTYCARD_PRESENT_LOG="$1"
      while IFS= read -r pair; do [ -n "$pair" ] && export "$pair"; done <<<"${envs[$i]}"
      exec "$program" >>"$dir/card.out" 2>&1
    ) &
    card_pid=$!
  }
  stop_card() {
    kill -TERM "$card_pid" 2>/dev/null
    wait "$card_pid" 2>/dev/null
    card_pid=""
  }

  # First picture, --starts times.
  local firsts=() loads=() log first loaded
  for n in $(seq "$starts"); do
    log="$dir/start$n"
    start_card "$log"
    first=0
    for _ in $(seq 500); do
      read -r _ first loaded <<<"$(figures "$log")"
      [ "${first:-0}" -gt 0 ] && break
      kill -0 "$card_pid" 2>/dev/null || break
      sleep 0.01
    done
    stop_card
    [ "${first:-0}" -gt 0 ] || fail "$label: no picture within 5 s: $(tail -n 3 "$dir/card.out")"
    firsts+=($(( (first - started_ns) / 1000000 )))
    loads+=($(( (loaded - started_ns) / 1000000 )))
  done
  local first_picture="not measured"
  if [ "$starts" -gt 0 ]; then
    first_picture=$(printf '%4d ms (%d before main; all: %s)' "$(median_of "${firsts[@]}")" \
      "$(median_of "${loads[@]}")" "${firsts[*]}")
  fi

  # The long run.
  log="$dir/run"
  start_card "$log"
  sleep "$warmup"
  kill -0 "$card_pid" 2>/dev/null || fail "$label: ended early: $(tail -n 3 "$dir/card.out")"
  local t0 c0 x0 s0 t1 c1 x1 s1 presents
  t0=$(now_ns); c0=$(cpu_ticks "$card_pid"); x0=$(cpu_ticks "$xvfb_pid"); s0=$(sleeps "$card_pid")
  sleep "$seconds"
  t1=$(now_ns); c1=$(cpu_ticks "$card_pid"); x1=$(cpu_ticks "$xvfb_pid"); s1=$(sleeps "$card_pid")
  local hwm threads gl
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$card_pid/status")
  threads=$(ls "/proc/$card_pid/task" | wc -l)
  gl=$(grep -cE 'libGL|libEGL|_dri\.so|libgallium|llvmpipe' "/proc/$card_pid/maps")

  # Space ends it, as a viewer would.
  local wid code="did not end on Space"
  wid=$(xdotool search --onlyvisible --pid "$card_pid" 2>/dev/null | tail -n 1)
  [ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key space
  for _ in $(seq 50); do
    if ! kill -0 "$card_pid" 2>/dev/null; then
      wait "$card_pid"
      code="Space ended it with exit code $?"
      card_pid=""
      break
    fi
    sleep 0.1
  done
  [ -n "$card_pid" ] && stop_card

  read -r presents _ <<<"$(figures "$log")"
  present_times "$log" "$presents" | awk -v label="$label" -v screen="$screen" -v t0="$t0" -v t1="$t1" \
      -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v hz="$ticks" -v hwm="$hwm" -v th="$threads" \
      -v gl="$gl" -v first="$first_picture" -v code="$code" '
    $1 < t0 || $1 > t1 { next }
    {
      if (n > 0) {
        d = ($1 - last) / 1e6
        if (d > longest) longest = d
        if (d > 30) late++
      } else {
        start = $1
      }
      last = $1; n++
    }
    END {
      span = (t1 - t0) / 1e9
      secs = (last - start) / 1e9
      rate = n > 1 ? (n - 1) / secs : 0
      printf "%-30s screen %-12s  CPU %5.1f %% of a core  %4.1f frames/s  VmHWM %6.1f MB  threads %2d  OpenGL %-3s  first picture %s  Xvfb %4.1f %%\n",
        label, screen, 100 * c / hz / span, rate, hwm / 1024, th, (gl > 0 ? "yes" : "no"), first, 100 * x / hz / span
      if (n < 2) { printf "  too few frames\n"; exit 1 }
      printf "  %d frames over %.1f s: %.3f a second, mean interval %.4f ms, longest %.2f ms, %d over 30 ms; main thread %.2f sleeps a frame; %s\n",
        n, secs, rate, secs * 1000 / (n - 1), longest, late + 0, s / (rate * span), code
    }' >"$dir/report"
}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for i in "${!programs[@]}"; do
  measure "$i" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pids=()
for i in "${!programs[@]}"; do cat "$work/$i/report" 2>/dev/null; done
exit $status
