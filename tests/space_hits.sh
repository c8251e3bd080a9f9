#!/usr/bin/env bash
# Space, hit at a random moment, must end the card with exit code 0 and
# nothing on standard error, every time. Starts one Xvfb, then for each try
# starts the card, waits until its window shows and a varying moment more
# (so the hit lands at different phases of a frame), hits Space, and tallies
# how the card ended.
# Not part of `make test`: five hundred tries take about ten minutes.
#
# Usage: tests/space_hits.sh [program] [tries]
#   program  defaults to build/kittycard-windowed beside this script
#   tries    defaults to 500
# Environment: OUT, the directory that keeps the output of each wrong exit
# (default a new directory under /tmp).
set -uo pipefail

default_tries=500
source "$(dirname "$0")/tries.sh"
start_xvfb "$out/xvfb.log"

declare -A tally=()
for try in $(seq "$tries"); do
  dir="$out/$try"
  mkdir -p "$dir"
  "$program" >"$dir/stdout" 2>"$dir/stderr" &
  card_pid=$!

  wid=$(wait_for_window "$card_pid" card 2>/dev/null)
  delay=""
  if [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    # From 0.1 to 1.1 s more, to the millisecond: the window shows a moment
    # before the display has opened, and a hit while it opens is not counted.
    delay=$(printf '0.%03d' $((RANDOM % 1000)) | awk '{print $1 + 0.1}')
    sleep "$delay"
    xdotool key space
  fi
  wait_for_card 5

  if [ -z "$wid" ]; then
    result="no window ($code)"
  elif [ "$code" = 0 ] && [ ! -s "$dir/stderr" ]; then
    result="exit 0, nothing on stderr"
  elif [ "$code" = 0 ]; then
    result="exit 0 with a message"
  else
    result="exit $code"
  fi
  tally_try "$result" "exit 0, nothing on stderr" "Space hit ${delay:-?} s after the window showed"
done

echo "$program, $tries Space hits:"
print_tally
[ "${tally["exit 0, nothing on stderr"]:-0}" = "$tries" ]
