#!/usr/bin/env bash
# End-to-end: each program under a real X server (Xvfb). A screenshot after
# about two seconds must show the background and the first tile layers;
# Alt+F4 must change nothing; Space must end the program with exit code 0.
# First, without any display, each must refuse to start.
# Usage: run.sh <kittycard> <kittycard-windowed> <output dir>
set -uo pipefail

fullscreen=$1
windowed=$2
out=$3
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Without any display, each program ends at once with its reason and a
# non-zero exit code, rather than running unseen on an off-screen driver.
for program in "$windowed" "$fullscreen"; do
  name=$(basename "$program")
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$program" >"$out/$name.nodisplay" 2>&1
  status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$name without a display: exit code $status"
  grep -q "no display: DISPLAY is not set" "$out/$name.nodisplay" \
    || fail "$name without a display gave no reason: $(cat "$out/$name.nodisplay")"
  echo "$name: without a display it ends at once with exit code $status"
done

source "$(dirname "$0")/xvfb.sh"
start_xvfb "$out/xvfb.log"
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
  local status=""
  for _ in $(seq 50); do
    if ! kill -0 "$card_pid" 2>/dev/null; then
      wait "$card_pid"; status=$?; break
    fi
    sleep 0.1
  done
  card_pid=""
  [ -n "$status" ] || fail "$name did not end on Space"
  [ "$status" -eq 0 ] || fail "$name ended with exit code $status: $(cat "$out/$name.stderr")"
  echo "$name: ended on Space with exit code 0"
}

check_program kittycard-windowed "$windowed"
check_program kittycard "$fullscreen"
echo "end-to-end: both programs behaved"
