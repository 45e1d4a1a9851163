# Sourced by the end-to-end scripts that follow the ball in the running game.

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

# gdb_can_attach: whether this system lets gdb look into a process.
gdb_can_attach() {
  sleep 60 &
  local probe=$! ok=0
  timeout 30 gdb -p "$probe" -batch -nx -ex 'info proc' >/dev/null 2>&1 || ok=1
  kill "$probe"
  return $ok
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
