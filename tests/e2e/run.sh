#!/usr/bin/env bash
# End-to-end: each program under a real X server (Xvfb), in parts that CTest
# runs side by side, each on its own server:
#   refusals         without any display, each program refuses to start
#                    with one line saying why; on an 8-bit display, with one
#                    line naming the depth;
#   show-<program>   a screenshot after about two seconds shows the
#                    background and the first tile layers; Alt+F4 changes
#                    nothing; Space ends the program with exit code 0 and
#                    nothing on standard error;
#   held-<program>   a Space already held when the program starts does not
#                    end it; the next hit does;
#   focus-<program>  a Space held while its window gets the focus back does
#                    not end it, the program stopped meanwhile; the next hit
#                    does, as does a hit as soon as the focus is back.
# <program> is windowed or fullscreen; "all" (the default) runs every part.
# Usage: run.sh <kittycard> <kittycard-windowed> <output dir> [part]
set -uo pipefail

fullscreen=$1
windowed=$2
out=$3
part=${4:-all}
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdotool xev convert

# refuses <name> <output> <expected line> <command...>: the command ends at
# once with a non-zero exit code and that one line on standard error, nothing
# else.
refuses() {
  local name=$1 output=$2 expected=$3
  shift 3
  timeout 10 "$@" >"$output.stdout" 2>"$output"
  local status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$name: exit code $status"
  [ "$(cat "$output")" = "$expected" ] \
    || fail "$name: standard error is not the one line \"$expected\" but: $(cat "$output")"
}

# Without any display, each program ends at once with its reason and a
# non-zero exit code, rather than running unseen on an off-screen driver; on
# an 8-bit display, a depth the programs do not draw in, it says so in one
# line.
check_refusals() {
  local program name what
  for program in "$windowed" "$fullscreen"; do
    name=$(basename "$program")
    if [ "$program" = "$windowed" ]; then what="window"; else what="display at depth 32"; fi
    refuses "$name without a display" "$out/$name.nodisplay" \
      "cannot open the 640 x 480 $what: no display: neither DISPLAY nor WAYLAND_DISPLAY is set" \
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program"
    refuses "$name with a Wayland display but no XDG_RUNTIME_DIR" "$out/$name.nowayland" \
      "cannot open the 640 x 480 $what: no display: DISPLAY is not set, and WAYLAND_DISPLAY needs XDG_RUNTIME_DIR, which is not set" \
      env -u DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER WAYLAND_DISPLAY=nonsense "$program"
    echo "$name: without a display it ends at once, saying why in one line"
  done
  start_xvfb "$out/xvfb8.log" 640x480x8
  for program in "$windowed" "$fullscreen"; do
    name=$(basename "$program")
    if [ "$program" = "$windowed" ]; then what="window"; else what="display at depth 32"; fi
    refuses "$name on an 8-bit display" "$out/$name.depth8" \
      "cannot open the 640 x 480 $what: the display's colour depth, 8 bits per pixel, is not supported" "$program"
  done
  stop_xvfb
  echo "both programs refuse an 8-bit display in one line"
}

trap stop_card_and_xvfb EXIT

# mean(channel) of a region of a screenshot, 0..255
mean() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*mean.$3)]" info:; }

check_program() {
  local name=$1 program=$2
  local shot="$out/$name.png"

  "$program" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  card_pid=$!
  local wid
  wid=$(wait_for_window "$card_pid" "$name") || fail "$name: $(cat "$out/$name.stderr")"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true

  sleep 2.2
  import -window root "$shot" || fail "no screenshot of $name"
  # The display may have been made anew while opening (full screen): look again.
  wid=$(xdotool search --onlyvisible --pid "$card_pid" 2>/dev/null | tail -n 1)
  [ -n "$wid" ] || fail "$name shows no window"

  # Where the scene lies on the 800 x 600 screen.
  local geom
  geom=$(xdotool getwindowgeometry --shell "$wid")
  local X Y WIDTH HEIGHT
  eval "$geom"
  echo "$name: window $WIDTH x $HEIGHT at $X,$Y"
  local region="${WIDTH}x${HEIGHT}+${X}+${Y}"
  local red green blue
  red=$(mean "$shot" "$region" r)
  green=$(mean "$shot" "$region" g)
  blue=$(mean "$shot" "$region" b)
  echo "$name: mean colour $red,$green,$blue"
  # The pink-purple background dominates: red and blue well above green.
  [ "$red" -gt 100 ] && [ "$blue" -gt 100 ] && [ "$green" -lt "$red" ] \
    || fail "$name: the screenshot does not show the background ($red,$green,$blue)"
  # Tiles: more distinct colours than the two background tones and their edges.
  local colours
  colours=$(convert "$shot" -crop "$region" +repage -format "%k" info:)
  echo "$name: $colours colours"
  [ "$colours" -gt 200 ] || fail "$name: no tiles in the screenshot ($colours colours)"

  xdotool key --window "$wid" alt+F4
  xdotool key alt+F4
  sleep 0.5
  kill -0 "$card_pid" 2>/dev/null || fail "$name ended on Alt+F4"

  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key space
  wait_for_card 5
  [ "$code" != "still running" ] || fail "$name did not end on Space"
  [ "$code" = 0 ] || fail "$name ended with exit code $code: $(cat "$out/$name.stderr")"
  [ ! -s "$out/$name.stderr" ] || fail "$name wrote on standard error: $(cat "$out/$name.stderr")"
  echo "$name: ended on Space with exit code 0"
}

# A Space held down since before counts only once released and hit again:
# its auto-repeat, which the program sees first, is no hit. <how> it is held:
#   3      pressed before the program starts, released 3 s after its window
#          shows: the auto-repeat runs meanwhile;
#   0.1    the same, released 0.1 s after the window shows, before the
#          auto-repeat starts (660 ms after the press on Xvfb): the program
#          sees nothing of the key before its release;
#   held   pressed while another window has the focus, the program stopped
#          while its window gets the focus back (focus_back_stopped).
# With <how> fresh, Space is hit instead as soon as the focus is back, the
# program stopped the same way: that hit ends it.
check_held_space() {
  local name=$1 program=$2 how=$3 wid
  local log="$out/$name.held-$how"
  case $how in
    held | fresh)
      "$program" >"$log.stdout" 2>"$log.stderr" &
      card_pid=$!
      wid=$(wait_for_picture "$card_pid" "$name") || fail "$name: $(cat "$log.stderr")"
      focus_back_stopped "$how" "$wid"
      if [ "$how" = fresh ]; then
        wait_for_card 5
        [ "$code" = 0 ] || fail "$name did not end with exit code 0 on Space hit as the focus came back: $code"
        echo "$name: a Space hit as the focus came back, the program stopped meanwhile, ended it"
        return
      fi
      ;;
    *)
      xdotool keydown space
      "$program" >"$log.stdout" 2>"$log.stderr" &
      card_pid=$!
      wid=$(wait_for_window "$card_pid" "$name") || { xdotool keyup space; fail "$name: $(cat "$log.stderr")"; }
      sleep "$how"
      xdotool keyup space
      ;;
  esac
  sleep 0.3
  kill -0 "$card_pid" 2>/dev/null || fail "$name ended on a Space held ($how): $(cat "$log.stderr")"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key space
  wait_for_card 5
  [ "$code" = 0 ] || fail "$name did not end with exit code 0 on the hit after a held Space ($how): $code"
  echo "$name: a Space held ($how) did not end it; the next hit did"
}

# run_part <part>
run_part() {
  local program name
  case $1 in
    *-windowed) program=$windowed ;;
    *-fullscreen) program=$fullscreen ;;
  esac
  name=$(basename "${program:-}")
  case $1 in
    refusals) check_refusals ;;
    show-*)
      start_xvfb "$out/$1.xvfb.log"
      check_program "$name" "$program"
      ;;
    held-*)
      start_xvfb "$out/$1.xvfb.log"
      check_held_space "$name" "$program" 3
      check_held_space "$name" "$program" 0.1
      ;;
    focus-*)
      start_xvfb "$out/$1.xvfb.log"
      start_other_window
      check_held_space "$name" "$program" held
      check_held_space "$name" "$program" fresh
      kill "$other_pid" 2>/dev/null
      ;;
    *) fail "no part $1" ;;
  esac
  stop_xvfb
}

if [ "$part" = all ]; then
  for part in refusals show-windowed show-fullscreen held-windowed held-fullscreen focus-windowed focus-fullscreen; do
    run_part "$part"
  done
else
  run_part "$part"
fi
echo "end-to-end ($part): the programs behaved"
