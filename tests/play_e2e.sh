#!/usr/bin/env bash
# Plays the real game under an X server of its own and follows the ball.
#   play_e2e.sh <bundle dir> <output dir>
# 1. On the game's maze, the pointer moved right of the screen's centre rolls the ball
#    toward +x.
# 2. On a board that ends two units right of the start, the ball rolls off the edge,
#    falls, and the game puts it back at its start.
# The ball's position is read from the running game with gdb (the global `ball`, which
# the game draws from); screenshots of each stage are left in the output dir.
# Exit code 77 (skipped) when this system does not let gdb attach to a process.
set -euo pipefail
source "$(dirname "$0")/support/game_window.sh"

if [[ "${1:-}" != --inside ]]; then
  exec "$(dirname "$0")/support/with-xvfb" "$0" --inside "$@"
fi
shift
bundle=$(cd "$1" && pwd) out=$2
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log

pid=
stop_game() {
  [[ -n "$pid" ]] || return 0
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

start_game() { # <program> <log>
  "$1" >"$2" 2>&1 &
  pid=$!
  window=$(game_window Tiltwell "$pid") || fail "the game's window did not appear"
}

# Prints the ball's position as "x y z".
ball() {
  local text
  text=$(timeout 20 gdb -p "$pid" -batch -nx -ex 'print ball' 2>&1 | grep -E '^\$1 = ' || true)
  [[ -n "$text" ]] || return 1
  sed -E 's/^\$1 = \{([^,]+), ([^,]+), ([^}]+)\}.*/\1 \2 \3/' <<<"$text"
}

shot() { import -window "$window" "$out/$1.png" 2>/dev/null || echo "no screenshot $1" >&2; }

# Floating-point comparison: holds "<expression>"
holds() { awk "BEGIN { exit !($1) }"; }

# --- can gdb see into a process here? ---------------------------------------------
sleep 30 &
probe=$!
if ! timeout 20 gdb -p "$probe" -batch -nx -ex 'info proc' >/dev/null 2>&1; then
  kill "$probe"
  echo "SKIP: gdb cannot attach to a process on this system" >&2
  exit 77
fi
kill "$probe"

# --- 1. the pointer right of the centre rolls the ball toward +x -------------------
# The pointer is moved once the game's window is up (earlier moves may not take).
start_game "$bundle/Tiltwell" "$out/game.log"
xdotool mousemove 640 512
settled=
for _ in $(seq 10); do
  sleep 1
  read -r x0 y0 z0 < <(ball) || continue
  holds "$x0 > -4.3 && $x0 < -3.7 && $z0 > 0.3 && $z0 < 0.5" && { settled=1; break; }
done
echo "resting at the start: ${x0:-?} ${y0:-?} ${z0:-?}"
[[ -n "$settled" ]] || fail "the ball did not settle at its start"
shot maze-start

xdotool mousemove 1040 512
sleep 2
read -r x1 y1 z1 < <(ball) || fail "cannot read the ball's position"
echo "after 2 s with the pointer 400 points right: $x1 $y1 $z1"
shot maze-right
holds "$x1 > $x0 + 0.2" || fail "the ball did not roll toward +x"
holds "$y1 > $y0 - 0.3 && $y1 < $y0 + 0.3" || fail "the ball left its row"
stop_game

# --- 2. off the edge, down, and back at the start -----------------------------------
edge="$out/edge-bundle"
rm -rf "$edge"
mkdir -p "$edge/Resources"
cp "$bundle/Tiltwell" "$edge/"
for f in "$bundle"/Resources/*; do ln -s "$f" "$edge/Resources/"; done
rm "$edge/Resources/puzzle2.obj"
printf '%s\r\n' "mtllib puzzle2.mtl" \
  "v -6 0 0" "v -2 0 0" "v -2 8 0" "v -6 8 0" \
  "vt 0 0" "vt 2 0" "vt 2 4" "vt 0 4" "vn 0 0 1" \
  "usemtl floor" "f 1/1/1 2/2/1 3/3/1" "f 1/1/1 3/3/1 4/4/1" >"$edge/Resources/puzzle2.obj"

start_game "$edge/Tiltwell" "$out/edge-game.log"
xdotool mousemove 1040 512
sleep 0.5
# Stop the game where it puts the ball back: the ball then still holds its last
# drawn position of the fall (a step behind the true one, which the caller read), and
# the caller is the physics step. Then stop it again where the next frame but one
# draws the ball: the first position after the reset.
# The game steps its world by the time on the clock, and while gdb holds it at the
# first stop the clock runs on: on a loaded machine that is seconds, and the ball would
# roll on for all of them in the first step after the reset. So before it goes on, the
# time of the last step is set to now: the debugger's pause is not game time.
# The first stop is at the function's first instruction, where its second argument, the
# matrix, is in rsi whatever the compiler's debug information says of it; the true pose
# is asked of the kit, as the caller did. The window shows before the scene is set up, so
# on a loaded machine the first call can still be the start-up's own placing of the ball:
# that one is passed over.
cat >"$out/at-reset.gdb" <<'GDB'
set pagination off
break *NewtonBodySetMatrix
commands
silent
if $_any_caller_matches(".*initScene", 3)
continue
end
print ball
print ((float*)$rsi)[12]@3
bt 2
set $true = (float*) malloc(64)
call (void) NewtonBodyGetMatrix(ballBody, $true)
print $true[14]
disable 1
break Controller::renderBall
ignore 2 1
commands
silent
print ball
detach
quit
end
set var world_time = currentTime()
continue
end
continue
GDB
reset=$(timeout 30 gdb -p "$pid" -batch -nx -x "$out/at-reset.gdb" 2>&1 || true)
echo "$reset" | grep -E '^\$[0-9] = |^#' || echo "$reset" | tail -5
value() { # <n>: the n-th printed value as "x y z"
  (grep -E "^\\\$$1 = " <<<"$reset" || true) | head -1 | sed -E 's/^[^{]*\{([^,]+), ([^,]+), ([^}]+)\}.*/\1 \2 \3/'
}
fall=$(value 1) setTo=$(value 2) drawn=$(value 4)
height=$( (grep -E '^\$3 = ' <<<"$reset" || true) | head -1 | sed -E 's/^\$3 = //')
[[ -n "$fall" && -n "$setTo" && -n "$height" ]] || fail "the ball was never put back"
read -r xf yf zf <<<"$fall"
holds "$height < -5" || fail "put back at height $height, not below -5"
holds "$xf > -2" || fail "put back at x $xf, not past the edge"
grep -q 'doPhysics' <<<"$reset" || fail "the ball was put back outside the physics step"
[[ "$setTo" == "-4 4 2" ]] || fail "put back at $setTo, not at the start"
[[ -n "$drawn" ]] || fail "no frame drew the ball after the reset"
read -r xb yb zb <<<"$drawn"
echo "fell to $xf $yf $zf, put back at $setTo, next drawn at $xb $yb $zb"
# It keeps its velocity, so by then it has rolled on a little toward the edge.
holds "$xb < -2.5 && $zb > 0 && $zb < 2.5" || fail "the ball did not come back to its start"
sleep 0.5
shot edge-back
echo "PASS"
