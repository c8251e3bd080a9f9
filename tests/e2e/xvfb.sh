# Sourced by the scripts that run the card under a real X server.
# start_xvfb <log file> [screen geometry]: starts Xvfb on a display number
# nobody uses, exports DISPLAY, sets xvfb_pid, and waits until it answers.
# Needs fail() from the caller.

start_xvfb() {
  local log=$1 geometry=${2:-800x600x24} n
  local display=""
  for n in $(seq 90 400); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free X display number"
  # -noreset: a server that resets when its last client leaves drops whoever
  # connects in that moment.
  Xvfb "$display" -screen 0 "$geometry" -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$log")"
    sleep 0.05
  done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $display does not answer"
  # The card must find the real X server, not a driver chosen for tests.
  unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
}

# wait_for_window <pid> <name>: prints the first window id of the process.
wait_for_window() {
  local pid=$1 name=$2 wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name ended at start-up"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$name opened no window"
  echo "$wid"
}
