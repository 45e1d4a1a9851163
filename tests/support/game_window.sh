# Sourced by the end-to-end scripts.
# game_window <title> <pid> [seconds]: prints the id of the first visible window of that
# title, looking every 0.1 s for at most that long (60 s by default: a loaded machine can
# take many seconds to start the game); fails with a line on stderr when none appears or
# the process ends first.
game_window() {
  local id deadline=$((SECONDS + ${3:-60}))
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || { echo "the game exited while waiting for window \"$1\"" >&2; return 1; }
    sleep 0.1
  done
  echo "no window titled \"$1\"" >&2
  return 1
}
