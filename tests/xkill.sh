#!/usr/bin/env bash
# The X server going away under the running card: the card must end with
# exit code 1 and Xlib's message, never crash or hang. Starts Xvfb, runs the
# card until its window shows, waits a varying moment so the kill lands at
# different phases of a frame, kills the server, and tallies how the card ended.
# Not part of `make test`: a hundred tries take a few minutes.
#
# Usage: tests/xkill.sh [program] [tries]
#   program  defaults to build/kittycard-windowed beside this script
#   tries    defaults to 100
# Environment: SIGNAL (default KILL) is sent to the X server; CORES=1 keeps a
# core file of each crash in the output directory (OUT, default a new
# directory under /tmp).
set -uo pipefail

default_tries=100
source "$(dirname "$0")/tries.sh"
signal=${SIGNAL:-KILL}
[ "${CORES:-0}" = 1 ] && ulimit -c unlimited

declare -A tally=()
for try in $(seq "$tries"); do
  dir="$out/$try"
  mkdir -p "$dir"
  start_xvfb "$dir/xvfb.log"
  (cd "$dir" && exec "$program") >"$dir/stdout" 2>"$dir/stderr" &
  card_pid=$!

  shown=""
  (wait_for_window "$card_pid" card) >/dev/null 2>&1 && shown=1
  # Some frames in: between 0.2 and 1.2 s, to the millisecond.
  [ -n "$shown" ] && sleep "$(printf '0.%03d' $((RANDOM % 1000)) | awk '{print $1 + 0.2}')"

  stop_xvfb "$signal"

  # Give the card ten seconds to notice and end.
  wait_for_card 10

  if [ -z "$shown" ]; then
    result="no window ($code)"
  elif [ "$code" = 1 ] && grep -qE "XIO|X connection to .* broken" "$dir/stderr"; then
    result="exit 1 with Xlib's message"
  elif [ "$code" = "still running" ]; then
    result="hang"
  elif [ "$code" -gt 128 ] 2>/dev/null; then
    result="crash (exit $code, signal $((code - 128)))"
  else
    result="exit $code"
  fi
  tally_try "$result" "exit 1 with Xlib's message"
done

echo "$program, $tries tries, X server killed with SIG$signal:"
print_tally
[ "${tally["exit 1 with Xlib's message"]:-0}" = "$tries" ]
