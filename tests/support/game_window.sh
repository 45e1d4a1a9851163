# Sourced by the end-to-end scripts.
# game_window <title> <pid> [tries]: prints the id of the first visible window of that
# title, looking every 0.1 s (100 tries by default); fails with a line on stderr when
# none appears or the process ends first.
game_window() {
  local id
  for _ in $(seq "${3:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || { echo "the game exited while waiting for window \"$1\"" >&2; return 1; }
    sleep 0.1
  done
  echo "no window titled \"$1\"" >&2
  return 1
}
