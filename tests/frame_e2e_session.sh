#!/usr/bin/env bash
# Runs inside its own X server: starts the game from a bundle, lets it play for a few
# seconds with the pointer at the screen's centre, then saves the game view and the
# reflection window as PPM images.
#   frame_e2e_session.sh <bundle dir> <output prefix> <primary title> <surface title>
set -euo pipefail
bundle=$1 out=$2 primaryTitle=$3 surfaceTitle=$4

xdotool mousemove 640 512
"$bundle/Tiltwell" >"$out.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

find_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 $pid 2>/dev/null || { echo "game exited early" >&2; return 1; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

# The largest child of a window: the OpenGL view inside it.
gl_view() {
  xwininfo -children -id "$1" | awk '/^ +0x/ { split($0, a, " "); for (i = 1; i <= NF; i++)
      if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); print s[1] * s[2], $1 } }' |
    sort -n | tail -1 | cut -d' ' -f2
}

primary=$(find_window "$primaryTitle")
surface=$(find_window "$surfaceTitle")
sleep 4
view=$(gl_view "$primary")
[[ -n "$view" ]] || view=$primary
import -depth 8 -window "$view" "$out-primary.ppm"
import -depth 8 -window "$surface" "$out-surface.ppm"
kill -0 $pid
