#!/usr/bin/env bash
# Starts the real game under an X server of its own and checks its start-up:
#   startup_e2e.sh <bundle dir> <close_window program> <output dir>
# both windows on screen with their titles, the set-up lines on the error stream,
# the frame timer running, a clean exit on closing the main window and on SIGTERM,
# and one clear error line with exit code 1 for a missing or unfitting interface file.
set -euo pipefail
source "$(dirname "$0")/support/game_window.sh"

if [[ "${1:-}" != --inside ]]; then
  exec "$(dirname "$0")/support/with-xvfb" "$0" --inside "$@"
fi
shift
bundle=$(cd "$1" && pwd) close_window=$2 out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"

pid=
stop_game() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap stop_game EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$out"/*.log; do [[ -f "$f" ]] && { echo "--- $f"; tail -30 "$f"; } >&2; done
  exit 1
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true; }

# Waits for a window of that title; prints its id.
wait_window() { game_window "$1" "$pid" || fail "waiting for window \"$1\""; }

# Waits (at most 60 s: a loaded machine, or a sanitizer build checking for leaks at exit,
# can take long) for the game to end; sets status to its exit status.
wait_exit() {
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within 60 s"
}

start_game() { # <bundle> <log>
  "$1/Tiltwell" >"$2" 2>&1 &
  pid=$!
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

width_of() { xwininfo -id "$1" | awk '/^  Width:/ { print $2 }'; }
height_of() { xwininfo -id "$1" | awk '/^  Height:/ { print $2 }'; }

# --- a normal start ------------------------------------------------------------------
log=$out/game.log
start_game "$bundle" "$log"
primary=$(wait_window Tiltwell)
surface=$(wait_window "Tiltwell Reflection")
deadline=$((SECONDS + 60))
until grep -q '^boundTexture.width = ' "$log" || ((SECONDS >= deadline)); do sleep 0.1; done
sleep 1

view=$(window_named surfaceView)
[[ -n "$view" ]] || fail "the reflection window holds no OpenGL view"
view_width=$(width_of "$view") view_height=$(height_of "$view")

[[ $(grep -c '^Pixel format:$' "$log") -eq 2 ]] || fail "not two pixel-format blocks"
grep -A5 '^Pixel format:$' "$log" | grep -v '^--$' >"$out/formats.txt"
pattern='^(Pixel format:|    Color bits: [0-9]+|    Alpha bits: [0-9]+|    Depth bits: [0-9]+|  Stencil bits: [0-9]+|   Accelerated: [01])$'
[[ $(grep -cE "$pattern" "$out/formats.txt") -eq 12 ]] || fail "pixel-format blocks malformed"
# The main context asked for a stencil buffer, the surface context for none.
stencils=$(awk '/Stencil bits/ { print $3 }' "$out/formats.txt" | tr '\n' ' ')
[[ ${stencils%% *} -ge 1 ]] || fail "the main context has no stencil bits: $stencils"

texture=$(sed -n 's/^surfaceTexture = \([0-9]*\)$/\1/p' "$log")
bound=$(sed -n 's/^boundTexture = \([0-9]*\)$/\1/p' "$log")
width=$(sed -n 's/^boundTexture.width = \(-\?[0-9]*\)$/\1/p' "$log")
[[ -n "$texture" && "$texture" -gt 0 ]] || fail "no surfaceTexture line"
[[ "$bound" == "$texture" ]] || fail "boundTexture $bound is not surfaceTexture $texture"
[[ "$width" == "$view_width" ]] || fail "boundTexture.width $width is not the view's width $view_width"
grep -qx "surface window size = {$view_width, $view_height}" "$log" ||
  fail "no line \"surface window size = {$view_width, $view_height}\""
! grep -q 'OpenGL Error' "$log" || fail "OpenGL errors during set-up"

# The frame timer fires as fast as the run loop lets it: the game is busy, not idle.
before=$(cpu_ticks)
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game ended"
after=$(cpu_ticks)
ticks=$(getconf CLK_TCK)
(( (after - before) * 10 >= 4 * ticks )) ||
  fail "the game used $((after - before)) ticks in 2 s: the frame timer is not firing"

import -window "$primary" "$out/primary.png" || true
import -window "$surface" "$out/surface.png" || true

# The reflection window, which the ball wears, stays; closing the main window ends the game.
"$close_window" "$surface"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "asking the reflection window to close ended the game"
[[ -n "$(window_named "Tiltwell Reflection")" ]] || fail "the reflection window closed"
"$close_window" "$primary"
wait_exit
[[ "$status" -eq 0 ]] || fail "exit status $status after closing the main window"
! grep -q 'could not be made current' "$log" || fail "a frame found its view gone"

# --- SIGTERM ---------------------------------------------------------------------------
start_game "$bundle" "$out/term.log"
wait_window Tiltwell >/dev/null
sleep 1
kill -TERM "$pid"
wait_exit
[[ "$status" -eq 0 ]] || fail "exit status $status after SIGTERM"
! grep -q "could not be made current" "$out/term.log" || fail "a frame found its view gone"

# --- interface files that do not serve ---------------------------------------------
broken() { # <name> <edit of Tiltwell.ui, or "remove">
  local copy=$out/$1
  rm -rf "$copy"
  mkdir -p "$copy/Resources"
  cp "$bundle/Tiltwell" "$copy/"
  cp "$bundle/Resources/Tiltwell.ui" "$copy/Resources/"
  if [[ "$2" == remove ]]; then rm "$copy/Resources/Tiltwell.ui"; else sed -i "$2" "$copy/Resources/Tiltwell.ui"; fi
  start_game "$copy" "$out/$1.log"
  wait_exit
  [[ "$status" -eq 1 ]] || fail "$1: exit status $status, not 1"
  [[ $(grep -c . "$out/$1.log") -eq 1 ]] || fail "$1: not one error line"
  [[ -z "$(window_named Tiltwell)" ]] || fail "$1: a window appeared"
}
broken no-interface remove
grep -q 'Tiltwell.ui' "$out/no-interface.log" || fail "the error does not name the interface file"
broken no-outlet 's/name="fpsText"/name="frameRate"/'
grep -q '"fpsText"' "$out/no-outlet.log" || fail "the error does not name the missing outlet"
broken not-xml 's/<ui version/<ui <version/'
broken no-delegate 's/<string>Controller</<string>Nobody</'
grep -q 'Nobody' "$out/no-delegate.log" || fail "the error does not name the delegate class"
echo PASS
