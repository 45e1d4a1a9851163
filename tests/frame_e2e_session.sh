#!/usr/bin/env bash
# Runs inside its own X server: starts the game from a bundle, lets it play for a few
# seconds with the pointer at the screen's centre, then saves the game view and the
# reflection window as PPM images.
#   frame_e2e_session.sh <bundle dir> <output prefix> <primary title> <surface title>
set -euo pipefail
source "$(dirname "$0")/support/game_window.sh"
bundle=$1 out=$2 primaryTitle=$3 surfaceTitle=$4

# The pointer at the screen's centre: no tilt, gravity straight down.
read -r width height < <(xdotool getdisplaygeometry)
xdotool mousemove $((width / 2)) $((height / 2))
"$bundle/Tiltwell" >"$out.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

# The largest child of a window: the OpenGL view inside it.
gl_view() {
  xwininfo -children -id "$1" | awk '/^ +0x/ { split($0, a, " "); for (i = 1; i <= NF; i++)
      if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); print s[1] * s[2], $1 } }' |
    sort -n | tail -1 | cut -d' ' -f2
}

primary=$(game_window "$primaryTitle" $pid)
surface=$(game_window "$surfaceTitle" $pid)
sleep 4
view=$(gl_view "$primary")
[[ -n "$view" ]] || view=$primary
import -depth 8 -window "$view" "$out-primary.ppm"
import -depth 8 -window "$surface" "$out-surface.ppm"
kill -0 $pid
