#!/usr/bin/env bash
# End-to-end, screens and colour depths, each under its own Xvfb. The full
# screen program, on screens smaller and larger than the scene, must show all
# of it: scaled with its aspect kept, centred between black bars. On 30-bit
# deep colour (with MIT-SHM, without it, and where the server cannot attach
# the program's shared memory) and on 15 and 16 bits, the scene must show in
# its own colours. Each time, Space must end the program with exit code 0
# and nothing on standard error.
# Usage: screens.sh <kittycard> <kittycard-windowed> <output dir>
set -uo pipefail

fullscreen=$1
windowed=$2
out=$3
mkdir -p "$out"

fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdotool import convert

# Once the frame layer is fully up, about 4.5 s in, the scene's corners are
# the frame's purple, but the bottom right one, where the star is.
purple=143,39,143
yellow=255,204,0
black=0,0,0

# pixels <screenshot> <x,y>...: the colour of each point as r,g,b (0..255),
# one a line.
pixels() {
  local shot=$1 format="" point
  shift
  for point in "$@"; do
    format+="%[fx:int(255*p{$point}.r+0.5)],%[fx:int(255*p{$point}.g+0.5)],%[fx:int(255*p{$point}.b+0.5)]\n"
  done
  convert "$shot" -format "$format" info:
}

# near <r,g,b> <r,g,b> <tolerance>: each channel within the tolerance.
near() {
  local a b
  IFS=, read -ra a <<<"$1"
  IFS=, read -ra b <<<"$2"
  for i in 0 1 2; do
    (( ${a[i]} - ${b[i]} <= $3 && ${b[i]} - ${a[i]} <= $3 )) || return 1
  done
}

# check <name> <screen WxHxD> <program> <tolerance> [Xvfb arguments...]:
# starts the program on a screen of its own and waits (30 s at most) until a
# screenshot shows the scene's corners in their colours, and black bars
# beside it where the scene does not fill the screen; then hits Space.
# <tolerance> allows for the steps of a shallow depth. Runs beside the other
# checks, in the background.
check() {
  (
    trap stop_card_and_xvfb EXIT
    trap 'exit 1' TERM INT
    check_one "$@"
  ) &
  checks+=($!)
}

check_one() {
  local name=$1 screen=$2 program=$3 tolerance=$4
  shift 4
  local shot="$out/$name.ppm"
  start_xvfb "$out/$name.xvfb.log" "$screen" "$@"
  "$program" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  card_pid=$!
  local wid X Y WIDTH HEIGHT SCREEN
  wid=$(wait_for_window "$card_pid" "$name") || fail "$name: $(cat "$out/$name.stderr")"

  # Where the scene must lie: in the window, or, in full screen, fitted to
  # the screen as a whole.
  local screen_w=${screen%%x*} rest=${screen#*x}
  local screen_h=${rest%%x*} x y w h
  if [ "$program" = "$fullscreen" ]; then
    if (( screen_w * 480 <= screen_h * 640 )); then
      w=$screen_w h=$(( screen_w * 480 / 640 ))
    else
      w=$(( screen_h * 640 / 480 )) h=$screen_h
    fi
    x=$(( (screen_w - w) / 2 )) y=$(( (screen_h - h) / 2 ))
  else
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
  fi
  local points=("$x,$y" "$((x + w - 1)),$y" "$x,$((y + h - 1))" "$((x + w - 1)),$((y + h - 1))")
  local expected=("$purple" "$purple" "$purple" "$yellow")
  if (( x > 0 )); then
    points+=("$((x - 1)),$((y + h / 2))" "$((x + w)),$((y + h / 2))")
    expected+=("$black" "$black")
  fi
  if [ "$program" = "$fullscreen" ] && (( y > 0 )); then
    points+=("$((x + w / 2)),$((y - 1))" "$((x + w / 2)),$((y + h))")
    expected+=("$black" "$black")
  fi

  # Screenshots as PPM, which costs least to write and read.
  local seen="" shown=0 i
  for _ in $(seq 60); do
    kill -0 "$card_pid" 2>/dev/null || fail "$name ended: $(cat "$out/$name.stderr")"
    sleep 0.5
    import -window root "ppm:$shot" 2>/dev/null || continue
    mapfile -t seen < <(pixels "$shot" "${points[@]}")
    shown=1
    for i in "${!points[@]}"; do
      near "${seen[i]:-none}" "${expected[i]}" "$tolerance" || { shown=0; break; }
    done
    (( shown )) && break
  done
  convert "$shot" "$out/$name.png" && rm -f "$shot"
  if (( ! shown )); then
    local report=""
    for i in "${!points[@]}"; do report+=" (${points[i]}) ${seen[i]:-none} for ${expected[i]};"; done
    fail "$name: the scene is not all there at ${w}x${h}+${x}+${y}:$report"
  fi
  echo "$name: the whole scene shows at ${w}x${h}+${x}+${y}"

  if [ "$program" = "$fullscreen" ]; then
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "${WIDTH}x${HEIGHT}+${X}+${Y}" = "${screen_w}x${screen_h}+0+0" ] \
      || fail "$name: the window is ${WIDTH}x${HEIGHT}+${X}+${Y}, not the screen"
  fi

  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key space
  wait_for_card 5
  [ "$code" = 0 ] || fail "$name: $code on Space, not exit code 0: $(cat "$out/$name.stderr")"
  [ ! -s "$out/$name.stderr" ] || fail "$name wrote on standard error: $(cat "$out/$name.stderr")"
}

checks=()
stop_checks() {
  for pid in "${checks[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap stop_checks EXIT

# Full screen on screens smaller than the scene, of its aspect and wider,
# and on a larger one.
check small-wide 480x320x24 "$fullscreen" 0
check small 320x240x24 "$fullscreen" 0
check large 1920x1080x24 "$fullscreen" 0

# Deep colour: SDL has no pixel format for it. Ten bits a channel show the
# eight of the scene exactly.
check deep-fullscreen 1280x1024x30 "$fullscreen" 0
check deep 800x600x30 "$windowed" 0
check deep-no-shm 800x600x30 "$windowed" 0 -extension MIT-SHM
# A server in another IPC namespace cannot attach the program's shared
# memory, and says so with an X error.
if unshare --ipc true 2>/dev/null; then
  xvfb_under=(unshare --ipc)
  check deep-shm-refused 800x600x30 "$windowed" 0
  xvfb_under=()
else
  echo "deep-shm-refused: skipped, unshare --ipc is not permitted here"
fi

# Shallower colour: five or six bits a channel.
check depth15 800x600x15 "$windowed" 9
check depth16 800x600x16 "$windowed" 9

failed=0
for pid in "${checks[@]}"; do wait "$pid" || failed=$((failed + 1)); done
checks=()
[ "$failed" -eq 0 ] || fail "$failed of the checks above failed"
echo "screens: every screen and depth shows the whole scene"
