#!/usr/bin/env bash
# Plays the real game under an X server of its own:
#   play_roll_e2e.sh <bundle dir> <output dir>
# from rest at its start, with the pointer 50 px below the screen's centre (a tilt of 1
# at the default sensitivity), the ball rolls at least 1 m down the start corridor
# (toward -y) in 6 s. The ball is read from the running game with gdb; exit code 77
# (skipped) when this system does not let gdb attach to a process.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/game_window.sh"
source "$here/support/game_ball.sh"

if [[ "${1:-}" != --inside ]]; then
  exec "$here/support/with-xvfb" "$0" --inside "$@"
fi
shift
bundle=$(cd "$1" && pwd) out=$2
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log

pid=
trap stop_game EXIT

skip_without_gdb
start_at_rest "$bundle"
x0=$x y0=$y
echo "resting at the start: $x0 $y0 $z"

xdotool mousemove "$cx" $((cy + 50))
# The ball's own time: the game is stopped when the 6 s are up, then read.
sleep 6
kill -STOP "$pid"
read -r x1 y1 z1 < <(ball_at "$pid") || fail "cannot read the ball's position"
kill -CONT "$pid"
import -window "$window" "$out/after-6s.png" 2>/dev/null || true
echo "after 6 s with the pointer 50 px below the centre: $x1 $y1 $z1 ($(awk "BEGIN { print $y0 - $y1 }") m down)"
holds "$y1 <= $y0 - 1" || fail "the ball rolled less than 1 m toward -y"
holds "$x1 > $x0 - 0.5 && $x1 < $x0 + 0.5" || fail "the ball left the start corridor"
echo "PASS"
