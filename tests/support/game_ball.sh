# Sourced by the end-to-end scripts that follow the ball in the running game, after
# game_window.sh. They set `out` (the output folder) and keep the game's id in `pid`.

# fail <message>: says why, with the end of the game's log, and ends the script.
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$out/game.log" ]] && tail -20 "$out/game.log" >&2
  exit 1
}

# ball_at <pid>: prints the ball's drawn position "x y z", read with gdb from the global
# `ball` (what the game draws); fails when it cannot be read.
ball_at() {
  local text
  text=$(timeout 30 gdb -p "$1" -batch -nx -ex 'print ball' 2>&1 | grep -E '^\$1 = ' || true)
  [[ -n "$text" ]] || return 1
  sed -E 's/^\$1 = \{([^,]+), ([^,]+), ([^}]+)\}.*/\1 \2 \3/' <<<"$text"
}

# holds "<awk expression>": floating-point comparisons.
holds() { awk "BEGIN { exit !($1) }"; }

# skip_without_gdb: ends the script as skipped (77) when this system does not let gdb
# look into a process.
skip_without_gdb() {
  sleep 60 &
  local probe=$! ok=1
  timeout 30 gdb -p "$probe" -batch -nx -ex 'info proc' >/dev/null 2>&1 || ok=0
  kill "$probe"
  ((ok)) && return 0
  echo "SKIP: gdb cannot attach to a process on this system" >&2
  exit 77
}

# ball_rests_where <pid> "<awk expression in x, y, z>" [tries]: waits until two reads
# half a second apart agree within a millimetre and the expression holds for them
# (at most 60 tries by default); sets x, y, z to the resting place.
ball_rests_where() {
  local px= py= pz=
  for _ in $(seq "${3:-60}"); do
    sleep 0.5
    read -r x y z < <(ball_at "$1") || continue
    if [[ -n "$px" ]] &&
      holds "($x - $px)^2 + ($y - $py)^2 + ($z - $pz)^2 < 1e-6" &&
      awk -v x="$x" -v y="$y" -v z="$z" "BEGIN { exit !($2) }"; then
      return 0
    fi
    px=$x py=$y pz=$z
  done
  return 1
}

# stop_game: ends the game, also when it was stopped (SIGSTOP) to be read.
stop_game() {
  [[ -n "${pid:-}" ]] || return 0
  kill -CONT "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# start_at_rest <bundle dir>: starts the game (log in $out/game.log), sets `pid`,
# `window` and the screen's centre `cx`, `cy` (X coordinates), puts the pointer there
# and waits for the ball to come to rest at its start.
start_at_rest() {
  read -r cx cy < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print int(d[1] / 2), int(d[2] / 2) }')
  "$1/Tiltwell" >"$out/game.log" 2>&1 &
  pid=$!
  window=$(game_window Tiltwell "$pid" 300) || fail "the game's window did not appear"
  xdotool mousemove "$cx" "$cy"
  ball_rests_where "$pid" 'x > -4.3 && x < -3.7 && y > 3.7 && y < 4.3 && z > 0.3 && z < 0.5' ||
    fail "the ball did not come to rest at its start"
}
