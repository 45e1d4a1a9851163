#!/usr/bin/env bash
# Plays the real game under an X server and a PulseAudio server of its own, and
# records what it plays:
#   play_sound_e2e.sh <bundle dir> <wav-peak program> <output dir>
# a ball resting at its start is silent; tilted hard left it rolls 0.4 m into the
# wall beside it and knocks; tilted hard down it rolls 2.4 m along that wall into
# the one across the corridor and knocks louder. The peak of each stretch of the
# recording is printed. The ball is read with gdb; exit code 77 (skipped) when this
# system does not let gdb attach to a process.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/game_window.sh"
source "$here/support/game_ball.sh"

if [[ "${1:-}" != --inside ]]; then
  exec "$here/support/with-xvfb" "$here/support/with-pulseaudio" "$0" --inside "$@"
fi
shift
bundle=$(cd "$1" && pwd) peak=$2 out=$3
mkdir -p "$out"
rm -f "$out"/*.wav "$out"/*.log

pid= recorder=
stop_all() {
  [[ -n "$pid" ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true
  [[ -n "$recorder" ]] && { kill -INT "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null; } || true
  pid= recorder=
}
trap stop_all EXIT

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

parec -d tw.monitor --file-format=wav "$out/played.wav" 2>"$out/parec.log" &
recorder=$!
started=$(date +%s.%N)
since() { awk "BEGIN { print $(date +%s.%N) - $started }"; }

"$bundle/Tiltwell" >"$out/game.log" 2>&1 &
pid=$!
game_window Tiltwell "$pid" 300 >/dev/null || fail "the game's window did not appear"
xdotool mousemove "$cx" "$cy"
ball_rests_where "$pid" 'x > -4.3 && x < -3.7 && y > 3.7 && y < 4.3 && z > 0.3 && z < 0.5' ||
  fail "the ball did not come to rest at its start"
grep -q "no audio output device" "$out/game.log" && fail "the game found no sound server"

resting_from=$(since)
sleep 2 # the resting stretch
soft_from=$(since)
xdotool mousemove $((cx - 200)) "$cy"
ball_rests_where "$pid" 'x < -4.3 && y > 3.7 && y < 4.3' || fail "the ball did not come to rest at the left wall"
hard_from=$(since)
xdotool mousemove "$cx" $((cy + 200))
ball_rests_where "$pid" 'x < -4.0 && y < 1.8' || fail "the ball did not come to rest down the corridor"
ended=$(since)
stop_all

resting=$("$peak" "$out/played.wav" "$resting_from" "$soft_from") || fail "cannot read the recording"
soft=$("$peak" "$out/played.wav" "$soft_from" "$hard_from")
hard=$("$peak" "$out/played.wav" "$hard_from" "$ended")
echo "peak levels of 32767: resting $resting, short roll into a wall $soft, long roll into a wall $hard"
((resting < 30)) || fail "the resting ball is not silent"
((soft > 100)) || fail "the knock on the wall beside the start was not heard"
((hard > soft * 3 / 2)) || fail "the harder knock was not louder"
echo "PASS"
