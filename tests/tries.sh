# Sourced, with their arguments ([program] [tries]), by the scripts that try
# the card again and again under Xvfb (space_hits.sh, xkill.sh,
# focus_keys.sh once it has taken its own first argument). Gives them
# fail(), the helpers of e2e/xvfb.sh and a trap that ends the card and the
# server on the way out, and sets
#   program  the card to try, as an absolute path: build/kittycard-windowed
#            unless named;
#   tries    how many times: the caller's default_tries unless given;
#   out      the directory that keeps the output of each wrong try: OUT, or
#            a new directory under /tmp named after the script.
# A missing tool or program ends the script with exit code 2.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "$*" >&2; exit 2; }
source "$here/e2e/xvfb.sh"
program=${1:-$here/../build/kittycard-windowed}
tries=${2:-$default_tries}
out=${OUT:-$(mktemp -d "/tmp/$(basename "$0" .sh).XXXXXX")}
mkdir -p "$out"

need_tools Xvfb xdpyinfo xdotool
[ -x "$program" ] || fail "no program at $program"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

card_pid=""
trap 'stop_card_and_xvfb KILL' EXIT
