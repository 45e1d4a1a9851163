#!/usr/bin/env bash
# Plays the real game under an X server and a PulseAudio server of its own, and
# records what it plays:
#   play_sound_e2e.sh <bundle dir> <sound-levels program> <output dir>
# a ball resting at its start is silent; tilted gently left it rolls 0.4 m into the
# wall beside it and knocks; thrown down the corridor (1.3 s at full tilt, then
# level) it rolls 2.4 m along that wall into the one across and knocks louder. The
# levels of each stretch of the recording are printed (see sound_levels.cpp). The
# ball is read with gdb; exit code 77 (skipped) when this system does not let gdb
# attach to a process.
set -euo pipefail
here=$(dirname "$0")
source "$here/support/game_window.sh"
source "$here/support/game_ball.sh"

if [[ "${1:-}" != --inside ]]; then
  exec "$here/support/with-xvfb" "$here/support/with-pulseaudio" "$0" --inside "$@"
fi
shift
bundle=$(cd "$1" && pwd) levels=$2 out=$3
mkdir -p "$out"
rm -f "$out"/*.wav "$out"/*.log

pid= recorder= filler=
stop_all() {
  stop_game
  [[ -n "$recorder" ]] && { kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null; } || true
  [[ -n "$filler" ]] && { kill "$filler" 2>/dev/null; wait "$filler" 2>/dev/null; } || true
  recorder= filler=
}
trap stop_all EXIT

skip_without_gdb

# Keeps the sink running, so that a recording has sound from its start.
pacat -d tw /dev/zero &
filler=$!

# record <name>: records what is played into $out/<name>.wav from now until
# end_recording; returns once sound arrives.
record() {
  parec -d tw.monitor --latency-msec=50 --file-format=wav "$out/$1.wav" 2>>"$out/parec.log" &
  recorder=$!
  for _ in $(seq 300); do
    (($(stat -c %s "$out/$1.wav" 2>/dev/null || echo 0) > 10000)) && return 0
    sleep 0.1
  done
  fail "nothing reaches the recording"
}
end_recording() {
  kill -INT "$recorder" # parec then finishes the file
  wait "$recorder" || true
  recorder=
}
levels_of() { "$levels" "$out/$1.wav" || fail "cannot read the recording $1"; }

start_at_rest "$bundle"
grep -q "no audio output device" "$out/game.log" && fail "the game found no sound server"

# The rolls are left alone until the ball has stopped: reading it stops the game, and
# the steps it then catches up on in one frame would run a knock and the smaller one
# of the rebound's return together. The throw ends level, so that nothing presses the
# ball back into the wall: the rebound's knock would restart the sound more softly.
record resting
sleep 2
end_recording
record gentle-roll
xdotool mousemove $((cx - 50)) "$cy"
sleep 4
ball_rests_where "$pid" 'x < -4.3 && y > 3.7 && y < 4.3' || fail "the ball did not come to rest at the left wall"
end_recording
record throw
xdotool mousemove "$cx" $((cy + 200))
sleep 1.3
xdotool mousemove "$cx" "$cy"
sleep 4
ball_rests_where "$pid" 'x < -4.0 && y < 2.4' || fail "the ball did not come to rest down the corridor"
end_recording
stop_all

read -r resting _ < <(levels_of resting)
read -r soft_peak soft < <(levels_of gentle-roll)
read -r hard_peak hard < <(levels_of throw)
echo "peak levels of 32767: resting $resting, gentle roll into a wall $soft_peak, throw $hard_peak"
echo "knock levels late in the knock: gentle roll $soft, throw $hard"
((resting < 30)) || fail "the resting ball is not silent"
((soft > 20)) || fail "the knock on the wall beside the start was not heard"
((hard > soft * 3 / 2)) || fail "the harder knock was not louder"
echo "PASS"
