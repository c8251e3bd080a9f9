#!/usr/bin/env bash
# Space and the keyboard focus, under a real X server. Another window (xev)
# takes the focus from the card and gives it back while Space is held or hit;
# the card must count exactly a press of a key that was up, whatever the
# timing. Each try is one of:
#   held     Space held in the other window until its auto-repeat runs;
#            the card is stopped (SIGSTOP) while it gets the focus back, as
#            a slow frame would, and runs on 0.15 s later; Space stays held
#            1.5 s more, then is released. The card must keep running;
#            the next hit ends it with 0.
#   fresh    the card is stopped the same way, and Space is hit as soon as
#            the focus is back: that hit must end it with 0.
#   now      the same with the card running: the hit follows the focus
#            within a few milliseconds.
#   release  Space held in the other window and released 0 to 40 ms after
#            the card gets the focus back: the card must keep running; the
#            next hit ends it with 0. Run with the card's keymap queries
#            answering 30 ms late (the shim beside the tests).
# Not part of `make test`: a try takes about two seconds.
#
# Usage: tests/focus_keys.sh <held|fresh|now|release> [program] [tries]
#   program  defaults to build/kittycard-windowed beside this script
#   tries    defaults to 20
# Environment: OUT, the directory that keeps the output of each wrong try
# (default a new directory under /tmp); SHIM, the keymap delay shim (default
# build/tests/libkittycard-slow-keymap.so; "none" for none).
set -uo pipefail

how=${1:-}
case $how in held | fresh | now | release) ;; *) echo "usage: $0 <held|fresh|now|release> [program] [tries]" >&2; exit 2 ;; esac
shift
default_tries=20
source "$(dirname "$0")/tries.sh"
need_tools xev
shim=${SHIM:-$here/../build/tests/libkittycard-slow-keymap.so}
preload=()
if [ "$shim" != none ]; then
  [ -f "$shim" ] || fail "no keymap delay shim at $shim (build the tests, or SHIM=none)"
  preload=(env "LD_PRELOAD=$(realpath "$shim")")
fi

other_pid=""
cleanup() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  xdotool keyup space 2>/dev/null
  stop_card_and_xvfb KILL
}
trap cleanup EXIT
start_xvfb "$out/xvfb.log"

start_other_window

declare -A tally=()
for try in $(seq "$tries"); do
  dir="$out/$try"
  mkdir -p "$dir"
  "${preload[@]}" "$program" >"$dir/stdout" 2>"$dir/stderr" &
  card_pid=$!
  wid=$(wait_for_picture "$card_pid" card 2>/dev/null)
  result=""
  if [ -z "$wid" ]; then
    wait_for_card 1
    result="no picture ($code)"
  else
    moment=""
    case $how in
      held | fresh) focus_back_stopped "$how" "$wid" ;;
      now)
        xdotool windowfocus --sync "$other_wid"
        xdotool windowfocus --sync "$wid" key space
        ;;
      release)
        xdotool windowfocus --sync "$other_wid"
        xdotool keydown space
        sleep 0.8
        moment=$(printf '0.%03d' $((RANDOM % 41)))
        xdotool windowfocus --sync "$wid"
        sleep "$moment"
        xdotool keyup space
        ;;
    esac
    if [ "$how" = fresh ] || [ "$how" = now ]; then
      wait_for_card 5
      [ "$code" = 0 ] && result="ended on the hit with 0" || result="fresh hit: $code"
    else
      sleep 0.3
      if ! kill -0 "$card_pid" 2>/dev/null; then
        wait_for_card 0
        result="ended on the held Space ($code)"
      else
        xdotool windowfocus --sync "$wid" 2>/dev/null
        xdotool key space
        wait_for_card 5
        [ "$code" = 0 ] && result="ended on the hit with 0" || result="next hit: $code"
      fi
    fi
  fi
  tally_try "$result" "ended on the hit with 0" "${moment:+released $moment s after the focus}"
done

echo "$program, $how, $tries tries:"
print_tally
[ "${tally["ended on the hit with 0"]:-0}" = "$tries" ]
