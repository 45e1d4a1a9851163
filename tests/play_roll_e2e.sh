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
stop_game() {
  [[ -n "$pid" ]] || return 0
  kill -CONT "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap stop_game EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$out/game.log" ]] && tail -20 "$out/game.log" >&2
  exit 1
}

if ! gdb_can_attach; then
  echo "SKIP: gdb cannot attach to a process on this system" >&2
  exit 77
fi

read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
cx=$((width / 2)) cy=$((height / 2))

"$bundle/Tiltwell" >"$out/game.log" 2>&1 &
pid=$!
window=$(game_window Tiltwell "$pid" 300) || fail "the game's window did not appear"
xdotool mousemove "$cx" "$cy"
ball_rests_where "$pid" 'x > -4.3 && x < -3.7 && y > 3.7 && y < 4.3 && z > 0.3 && z < 0.5' ||
  fail "the ball did not come to rest at its start"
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
