#!/usr/bin/env bash
# Starts the real game where things go wrong and checks that each is told plainly and
# that the game leaves cleanly:
#   startup_failures_e2e.sh <bundle dir> <close_window program> <output dir>
# no display; no usable OpenGL; SIGINT and SIGHUP; a reader of its error stream that
# goes away; a window destroyed by another X client; the tilt sensor tool that finds no
# sensor, and one that ignores SIGTERM.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/game_window.sh"

inside=
[[ "${1:-}" == --inside ]] && { inside=1; shift; }
bundle=$(cd "$1" && pwd) close_window=$2 out=$3
mkdir -p "$out"

no_display_fail() {
  echo "FAIL: $*" >&2
  cat "$out/no-display.log" >&2
  exit 1
}
if [[ -z "$inside" ]]; then
  # --- no display: before any X server is started ------------------------------------
  for display in "" ":4093"; do
    status=0
    if [[ -z "$display" ]]; then
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bundle/Tiltwell" \
        >"$out/no-display.log" 2>&1 || status=$?
      named="DISPLAY is not set"
    else
      env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$bundle/Tiltwell" \
        >"$out/no-display.log" 2>&1 || status=$?
      named="\"$display\""
    fi
    [[ $status -eq 1 ]] || no_display_fail "no display \"$display\": status $status, not 1"
    [[ $(grep -c . "$out/no-display.log") -eq 1 ]] || no_display_fail "no display: not one line"
    grep -qF "$named" "$out/no-display.log" || no_display_fail "the line does not name the display"
  done
  exec "$here/support/with-xvfb" "$0" --inside "$@"
fi
rm -f "$out"/*.png "$out"/*.log
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"

# An X server resets when its last client leaves, and refuses connections for a moment
# while it does; one idle client keeps it from resetting between the games started here.
xprop -root -spy >/dev/null 2>&1 &
keeper=$!

pid=
tools=()
cleanup() {
  kill "$keeper" 2>/dev/null || true
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true
  for t in "${tools[@]}"; do kill -9 "$t" 2>/dev/null || true; done
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$out"/*.log; do [[ -f "$f" ]] && { echo "--- $f"; tail -30 "$f"; } >&2; done
  exit 1
}

# until <seconds> <command...>: polls the command every 0.1 s.
until_true() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# start_game <bundle> <log> [env...]: the game with SIGINT and SIGHUP as a terminal
# gives them (a background job of a script would have them ignored); its status goes
# to $out/status when it ends.
start_game() {
  local game=$1 log=$2
  shift 2
  rm -f "$out/status" "$out/pid"
  (
    status=0
    env "$@" bash -c 'echo $$ >"$1"; exec env --default-signal=INT,HUP "$2"' _ \
      "$out/pid" "$game/Tiltwell" >"$log" 2>&1 || status=$?
    echo "$status" >"$out/status"
  ) &
  until_true 10 test -s "$out/pid" || fail "the game did not start"
  pid=$(cat "$out/pid")
}

# Waits (at most 15 s) for the game to end; sets status.
wait_exit() {
  until_true 15 test -s "$out/status" || fail "the game did not end within 15 s"
  status=$(cat "$out/status")
  pid=
}

alive() { kill -0 "$1" 2>/dev/null; }
# Waits (at most 10 s) until the log has had no new line for a second.
settled() {
  local lines=-1 quiet=0
  for _ in $(seq 100); do
    local now
    now=$(wc -l <"$1")
    if [[ $now -eq $lines ]]; then ((++quiet >= 10)) && return 0; else quiet=0 lines=$now; fi
    sleep 0.1
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }
logged() { grep -qF -- "$2" "$1"; }

# The "Tilt sensor" check box, in the main window's coordinates (see Tiltwell.ui).
box_x=663 box_y=65
click_tilt_sensor() { xdotool mousemove --window "$1" $box_x $box_y click 1; }
# Dark pixels inside the box are its tick.
box_ticked() {
  import -window "$1" "$out/box.png" 2>/dev/null || return 1
  local mean
  mean=$(convert "$out/box.png" -crop 6x6+$((box_x - 3))+$((box_y - 3)) -colorspace gray \
    -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m < 0.8) }'
}
box_clear() { ! box_ticked "$1"; }

# --- no usable OpenGL: a message box and a line, status 1 ---------------------------
message_box() { # prints the id of a small window titled Tiltwell: the box, not the game
  local id
  for id in $(xdotool search --onlyvisible --name '^Tiltwell$' 2>/dev/null); do
    local width
    width=$(xwininfo -id "$id" | awk '/^  Width:/ { print $2 }')
    [[ $width -lt 600 ]] && { echo "$id"; return 0; }
  done
  return 1
}
for broken in QT_XCB_GL_INTEGRATION=none LIBGL_DRIVERS_PATH=/nonexistent; do
  log=$out/no-opengl-${broken%%=*}.log
  start_game "$bundle" "$log" "$broken"
  until_true 15 logged "$log" "Tiltwell cannot run: no OpenGL context could be made." ||
    fail "$broken: no line about OpenGL"
  until_true 10 message_box >/dev/null || fail "$broken: no message box"
  box=$(message_box)
  import -window "$box" "$out/no-opengl-${broken%%=*}.png" || true
  alive "$pid" || fail "$broken: the game did not wait for the player"
  "$close_window" "$box"
  wait_exit
  [[ $status -eq 1 ]] || fail "$broken: status $status, not 1"
done

# --- SIGINT and SIGHUP end the game as SIGTERM does ------------------------------------
for signal in INT HUP; do
  start_game "$bundle" "$out/sig$signal.log"
  game_window Tiltwell "$pid" >/dev/null || fail "SIG$signal: no window"
  kill -$signal "$pid"
  wait_exit
  [[ $status -eq 0 ]] || fail "SIG$signal: status $status, not 0"
done

# --- the reader of the error stream goes away: the game plays on ---------------------
rm -f "$out/status" "$out/pid"
(
  set +o pipefail
  bash -c 'echo $$ >"$1"; exec "$2"' _ "$out/pid" "$bundle/Tiltwell" 2>&1 | head -1 >"$out/head.log"
  echo "${PIPESTATUS[0]}" >"$out/status"
) &
until_true 10 test -s "$out/pid" || fail "the game did not start"
pid=$(cat "$out/pid")
primary=$(game_window Tiltwell "$pid") || fail "closed error stream: no window"
click_tilt_sensor "$primary" # the tool's line is logged into the closed pipe
until_true 10 box_clear "$primary" || true
until_true 2 test -s "$out/status" && fail "the game ended after its error stream closed"
alive "$pid" || fail "the game ended after its error stream closed"
kill -TERM "$pid"
wait_exit
[[ $status -eq 0 ]] || fail "closed error stream: status $status, not 0"

# --- another X client destroys a window: one line, a clean end -----------------------
for title in "Tiltwell Reflection" "Tiltwell"; do
  for run in 1 2 3; do
    log=$out/lost-${title// /-}-$run.log
    start_game "$bundle" "$log"
    window=$(game_window "$title" "$pid") || fail "no window \"$title\""
    until_true 10 logged "$log" "shadow map has" || fail "no frame drawn"
    settled "$log"
    before=$(wc -l <"$log")
    xdotool windowclose "$window"
    wait_exit
    [[ $status -eq 0 ]] || fail "\"$title\" destroyed: status $status, not 0"
    # One line, and nothing else but late start-up news of the sound and the clock.
    after=$(tail -n +$((before + 1)) "$log" | grep -v -e 'audio' -e 'PulseAudio' \
      -e '^Physics: a world step of' || true)
    [[ "$after" == "Tiltwell: the window \"$title\" was destroyed by another program; the game ends" ]] ||
      fail "\"$title\" destroyed: not the one line: $after"
  done
done

# --- the tilt sensor tool finds no sensor --------------------------------------------
# A bundle whose tool looks at empty device folders and counts its starts.
nosensor=$out/no-sensor
rm -rf "$nosensor"
mkdir -p "$nosensor/Resources" "$nosensor/empty"
cp "$bundle/Tiltwell" "$nosensor/"
cp "$bundle"/Resources/* "$nosensor/Resources/"
mv "$nosensor/Resources/amstracker" "$nosensor/amstracker.real"
cat >"$nosensor/Resources/amstracker" <<TOOL
#!/bin/sh
echo start >>"$nosensor/starts"
AMSTRACKER_SYSFS="$nosensor/empty" AMSTRACKER_DEVINPUT="$nosensor/empty" exec "$nosensor/amstracker.real" "\$@"
TOOL
chmod +x "$nosensor/Resources/amstracker"
log=$out/no-sensor.log
start_game "$nosensor" "$log"
primary=$(game_window Tiltwell "$pid") || fail "no main window"
until_true 10 logged "$log" "shadow map has" || fail "no frame drawn"
box_clear "$primary" || fail "the Tilt sensor box starts ticked"
click_tilt_sensor "$primary"
until_true 10 logged "$log" "amstracker: no accelerometer found" || fail "the tool's line is not logged"
until_true 10 box_clear "$primary" || fail "the Tilt sensor box did not clear"
import -window "$primary" "$out/no-sensor-status.png"
click_tilt_sensor "$primary" # ticking again starts the tool again
until_true 10 test "$(grep -c . "$nosensor/starts" 2>/dev/null)" -eq 2 || fail "ticking again did not start the tool"
until_true 10 box_clear "$primary" || fail "the Tilt sensor box did not clear the second time"
[[ $(grep -c "amstracker: no accelerometer found" "$log") -eq 1 ]] || fail "the tool's line is not logged once"
kill -TERM "$pid"
wait_exit
[[ $status -eq 0 ]] || fail "no sensor: status $status"

# --- a tool that stops writing and ignores SIGTERM never outlives the game ------------
stubborn=$out/stubborn
rm -rf "$stubborn"
mkdir -p "$stubborn/Resources"
cp "$bundle/Tiltwell" "$stubborn/"
cp "$bundle"/Resources/* "$stubborn/Resources/"
cat >"$stubborn/Resources/amstracker" <<TOOL
#!/bin/bash
trap '' TERM
echo \$\$ >"$stubborn/tool.pid"
echo "0 0 44"
while :; do read -t 1 <>"$stubborn/never" || true; done
TOOL
chmod +x "$stubborn/Resources/amstracker"
mkfifo "$stubborn/never"
# ending sensor mode, the game's quitting and the game's being killed each end it
for ending in untick quit kill; do
  rm -f "$stubborn/tool.pid"
  start_game "$stubborn" "$out/stubborn-$ending.log"
  primary=$(game_window Tiltwell "$pid") || fail "no main window"
  click_tilt_sensor "$primary"
  until_true 10 test -s "$stubborn/tool.pid" || fail "the tool did not start"
  tool=$(cat "$stubborn/tool.pid")
  tools+=("$tool")
  case $ending in
    untick)
      click_tilt_sensor "$primary"
      until_true 10 gone "$tool" || fail "unticking left the tool running"
      kill -TERM "$pid"
      wait_exit ;;
    quit)
      kill -TERM "$pid"
      wait_exit
      [[ $status -eq 0 ]] || fail "quit with the tool running: status $status"
      gone "$tool" || fail "the tool outlived the game" ;;
    kill)
      kill -KILL "$pid"
      wait_exit
      until_true 10 gone "$tool" || fail "the tool outlived the killed game" ;;
  esac
done
echo PASS
