# Sourced by the scripts that run the card under a real X server. Each needs
# fail() from the caller.
#
# need_tools <command>...: fails unless each is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
}

# start_xvfb <log file> [screen geometry] [Xvfb arguments...]: starts Xvfb
# on a display number nobody uses, exports DISPLAY, sets xvfb_pid, and waits
# until it answers. Numbers are tried at random, and again when another
# server takes one first, so that scripts running at the same time do not
# race for one. Xvfb runs under the command in the array xvfb_under when it
# names one (for instance (unshare --ipc), which must exec it).
start_xvfb() {
  local log=$1 geometry=${2:-800x600x24} n
  shift $(( $# < 2 ? $# : 2 ))
  for n in $(shuf -i 90-599 -n 40); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: a server that resets when its last client leaves drops whoever
    # connects in that moment.
    ${xvfb_under[@]+"${xvfb_under[@]}"} Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset "$@" >"$log" 2>&1 &
    xvfb_pid=$!
    xvfb_number=$n
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      # The lock names the server that holds the number: ours, or one that
      # came first.
      if [ "$(lock_owner "$n")" = "$xvfb_pid" ] &&
        DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        # The card must find this X server: not a driver chosen for tests,
        # nor the caller's Wayland display.
        unset SDL_VIDEODRIVER SDL_RENDER_DRIVER WAYLAND_DISPLAY
        return 0
      fi
      sleep 0.05
    done
    stop_xvfb KILL
  done
  fail "Xvfb did not start: $(cat "$log")"
}

# The process that holds display number <n>, as its lock file names it.
lock_owner() { cat "/tmp/.X$1-lock" 2>/dev/null | tr -dc 0-9; }

# stop_xvfb [signal]: ends the server start_xvfb started (SIGTERM unless
# another signal is named) and takes away the lock and socket that a server
# killed outright leaves behind.
stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "-${1:-TERM}" "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  if [ "$(lock_owner "$xvfb_number")" = "$xvfb_pid" ]; then
    rm -f "/tmp/.X$xvfb_number-lock" "/tmp/.X11-unix/X$xvfb_number"
  fi
  xvfb_pid=""
}

# stop_card_and_xvfb [signal]: on the way out, ends the card the caller
# started (card_pid, when set), then the server, both with SIGTERM unless
# another signal is named.
stop_card_and_xvfb() {
  [ -n "${card_pid:-}" ] && kill "-${1:-TERM}" "$card_pid" 2>/dev/null
  stop_xvfb "${1:-TERM}"
  wait 2>/dev/null
}

# wait_for_window <pid> <name>: prints the first window id of the process
# once one shows.
wait_for_window() {
  local pid=$1 name=$2 wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name ended at start-up"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$name opened no window"
  echo "$wid"
}

# wait_for_picture <pid> <name>: once the card has drawn a frame (its first
# comes after the display has opened and key counting has started), prints
# the id of the window it shows: the full screen may make its window anew
# while it opens.
wait_for_picture() {
  local pid=$1 name=$2 wid="" shot
  shot=$(mktemp --suffix .png)
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$shot"; fail "$name ended at start-up"; }
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
    if [ -n "$wid" ] && import -window root "$shot" 2>/dev/null &&
      [ "$(convert "$shot" -format '%[fx:int(100*mean)]' info:)" -gt 5 ]; then
      rm -f "$shot"
      echo "$wid"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$shot"
  fail "$name drew nothing"
}

# wait_for_card <seconds>: waits that long at most for the card (card_pid)
# to end, and sets code to its exit code; a card still running then is
# killed, and code is "still running".
wait_for_card() {
  local step
  for step in $(seq $(( $1 * 20 ))); do
    kill -0 "$card_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$card_pid" 2>/dev/null; then
    kill -KILL "$card_pid" 2>/dev/null
    wait "$card_pid" 2>/dev/null
    code="still running"
  else
    wait "$card_pid"
    code=$?
  fi
  card_pid=""
}

# start_other_window: shows a small window of another client (xev) at the top
# left, where the windowed card (centred) leaves room, to take the keyboard
# focus from the card; sets other_wid and other_pid.
start_other_window() {
  xev -geometry 100x100+0+0 -name kittycard-other >/dev/null 2>&1 &
  other_pid=$!
  other_wid=""
  for _ in $(seq 100); do
    other_wid=$(xdotool search --name '^kittycard-other$' 2>/dev/null | head -n 1)
    [ -n "$other_wid" ] && return 0
    sleep 0.05
  done
  fail "the other window did not show"
}

# focus_back_stopped <held|fresh> <wid>: the other window has the focus; the
# card (card_pid) is stopped (SIGSTOP) while its window <wid> gets the focus
# back, as a slow frame would, and runs on 0.15 s later.
#   held   Space is held in the other window until its auto-repeat runs,
#          and 1.5 s more once the card runs on, then released;
#   fresh  Space is hit as soon as the focus is back.
focus_back_stopped() {
  xdotool windowfocus --sync "$other_wid"
  if [ "$1" = held ]; then
    xdotool keydown space
    sleep 0.8
  fi
  kill -STOP "$card_pid"
  xdotool windowfocus --sync "$2"
  [ "$1" = fresh ] && xdotool key space
  sleep 0.15
  kill -CONT "$card_pid"
  if [ "$1" = held ]; then
    sleep 1.5
    xdotool keyup space
  fi
}

# tally_try <result> <expected result> [<more to say>]: counts the try's
# result in the associative array tally; the try's directory (dir) goes when
# the result is the one expected, and is kept and named otherwise.
tally_try() {
  tally[$1]=$(( ${tally[$1]:-0} + 1 ))
  if [ "$1" = "$2" ]; then
    rm -rf "$dir"
  else
    echo "try $try: $1${3:+, $3} (kept in $dir)"
  fi
}

# print_tally: each result of the associative array tally with its count.
print_tally() {
  local result
  for result in "${!tally[@]}"; do
    printf '  %4d  %s\n' "${tally[$result]}" "$result"
  done
}
