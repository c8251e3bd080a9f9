#!/usr/bin/env bash
# Frames a second of the real card over a minute: each program runs under its
# own Xvfb with bench/present_counter.c preloaded, which notes the time of
# every frame presented. Programs given together run at the same time, so a
# comparison shares the machine's load. Also reads the process's CPU time and
# the main thread's sleeps (voluntary context switches) from /proc over the
# same span.
#
# Usage: bench/framerate.sh [-s seconds] [program...]
#   seconds  measured span after 2 s of warm-up; default 60
#   program  default build/kittycard-windowed beside this script
# SDL_RENDER_DRIVER, when set, chooses SDL's renderer (e.g. software).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
seconds=60
if [ "${1:-}" = -s ]; then seconds=$2; shift 2; fi
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$here/../build/kittycard-windowed")
warmup=2

for tool in Xvfb xdotool xdpyinfo cc; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d /tmp/framerate.XXXXXX)
cc -O2 -shared -fPIC -o "$work/present_counter.so" "$here/present_counter.c" -ldl || exit 2
unset SDL_VIDEODRIVER

pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# One program: its Xvfb, the card, /proc samples, Space, the log.
measure() {
  local index=$1 program=$2 dir="$work/$1"
  mkdir -p "$dir"
  local n display=""
  for n in $(shuf -i 420-600 -n 40); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    display=":$n"; break
  done
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

  PRESENT_LOG="$dir/presents" LD_PRELOAD="$work/present_counter.so" "$program" >"$dir/out" 2>&1 &
  local card=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$card" >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep "$warmup"
  # The process's utime and stime (fields 14, 15, in clock ticks) and the
  # main thread's sleeps.
  sample() {
    echo "$(cut -d' ' -f14,15 "/proc/$card/stat") $(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$card/task/$card/status")"
  }
  local before after
  before=$(sample)
  sleep "$seconds"
  after=$(sample)
  xdotool key space
  wait "$card"
  local code=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  echo "$before $after $code" >"$dir/proc"
}

for i in "${!programs[@]}"; do
  measure "$i" "${programs[$i]}" &
  pids+=($!)
done
wait "${pids[@]}"
pids=()

hz=$(getconf CLK_TCK)
for i in "${!programs[@]}"; do
  dir="$work/$i"
  read -r u0 s0 v0 u1 s1 v1 code <"$dir/proc"
  echo "${programs[$i]} (renderer ${SDL_RENDER_DRIVER:-as SDL picks}, exit code $code):"
  awk -v warmup="$warmup" -v span="$seconds" -v cpu=$(( (u1 + s1) - (u0 + s0) )) -v hz="$hz" \
      -v sleeps=$(( v1 - v0 )) '
    NR == 1 { first = $1 }
    {
      t = $1
      if (t < first + warmup * 1e9 || t > first + (warmup + span) * 1e9) next
      if (n > 0) {
        d = (t - last) / 1e6
        if (d > max) max = d
        if (d > 30) late++
      } else {
        start = t
      }
      last = t; n++
    }
    END {
      if (n < 2) { print "  too few frames"; exit 1 }
      secs = (last - start) / 1e9
      printf "  %.3f frames a second over %.1f s (%d frames), mean interval %.4f ms, longest %.2f ms, %d over 30 ms\n",
             (n - 1) / secs, secs, n, secs * 1000 / (n - 1), max, late + 0
      printf "  process: %.1f %% of a core; main thread: %.2f sleeps a frame\n",
             100 * cpu / hz / span, sleeps / ((n - 1) * span / secs)
    }' "$dir/presents"
done
rm -rf "$work"
