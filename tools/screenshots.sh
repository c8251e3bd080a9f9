#!/usr/bin/env bash
# Screenshots of the running card for the README, made under Xvfb:
#   docs/kittycard.png        a full frame: every layer in, the star, a caption
#   docs/kittycard-match.png  after the hidden code: golden tiles, the bubble
# The second waits for the rare bonus event (about 20 s on average, a few
# minutes at worst), then types the code.
# Usage: tools/screenshots.sh [build/kittycard-windowed] [docs]
set -uo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/kittycard-windowed}
out=${2:-docs}
work=$(mktemp -d)

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$program" ] || fail "$program is not built (make build)"

source tests/e2e/xvfb.sh
start_xvfb "$work/xvfb.log"
cleanup() {
  stop_card_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

"$program" 2>"$work/stderr" &
card_pid=$!
wid=$(wait_for_window "$card_pid" kittycard) || fail "$(cat "$work/stderr")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Frame 225 is the first with every layer fully in; caption 2 shows until 324.
sleep 5.5
mkdir -p "$out"
import -window "$wid" "$out/kittycard.png" || fail "no screenshot"
echo "wrote $out/kittycard.png"

# The bonus cat has come in when the bottom-left corner, purple before,
# holds about as much green as blue (purple has far less).
gold() {
  import -window "$wid" "$work/now.png" 2>/dev/null &&
    convert "$work/now.png" -crop 64x54+0+426 +repage -format "%[fx:int(255*(mean.g-mean.b))]" info:
}
found=""
for _ in $(seq 600); do
  kill -0 "$card_pid" 2>/dev/null || fail "the card ended: $(cat "$work/stderr")"
  if [ "$(gold)" -gt -50 ]; then found=yes; break; fi
  sleep 0.5
done
[ -n "$found" ] || fail "no bonus event in 5 minutes"
sleep 1.5  # the rest of the slide

# One letter every few frames, so that a doubled letter falls in two frames.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool type --delay 120 happykitten
sleep 1
import -window "$wid" "$out/kittycard-match.png" || fail "no screenshot"
echo "wrote $out/kittycard-match.png"
xdotool key space
