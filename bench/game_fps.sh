#!/usr/bin/env bash
# Frame rate of the real game, and of Neverball beside it, as Mesa's HUD counts it, all in
# one private X server, run by hand:
#   bench/game_fps.sh [-s seconds] [-r rounds] [-o dir] entry...
# An entry is name=bundle-dir, optionally followed by ,noreflect and/or ,noshadows (the
# interface file of a copy of the bundle starts that check box off), or the word neverball
# (its easy level at 640x480). Each round runs every entry once, one after the other, each
# round starting one entry further on, with the pointer at the screen's centre; the first
# two seconds of a run are dropped. Prints, per entry, the median frame rate of each run and
# the range over the runs, and with a neverball entry each other entry's frame rate over
# Neverball's round by round. With -o, the HUD dumps and a screenshot of each entry's last
# run are kept in that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ -z "${GAME_FPS_IN_X:-}" ]]; then
  export GAME_FPS_IN_X=1
  exec "$root/tests/support/with-xvfb" "$0" "$@"
fi

seconds=10 rounds=3 keep=""
while getopts "s:r:o:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    o) keep=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -gt 0 ]] || { echo "usage: $0 [-s seconds] [-r rounds] [-o dir] entry..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n "$keep" ]] && mkdir -p "$keep"

# A copy of the bundle whose interface file starts the named check boxes off.
prepare_bundle() {
  local name=$1 spec=$2 bundle=${2%%,*} dir=$work/$1
  mkdir -p "$dir"
  cp "$bundle/Tiltwell" "$dir/"
  cp -r "$bundle/Resources" "$dir/"
  local box
  for box in reflect shadow; do
    if [[ ",$spec," == *",no${box}s,"* || ",$spec," == *",no${box},"* ]]; then
      # The check box's "checked" property is the first <bool> after its name.
      sed -i "/name=\"${box}Check\"/,/<\/widget>/ s|<bool>true</bool>|<bool>false</bool>|" \
        "$dir/Resources/Tiltwell.ui"
    fi
  done
  echo "$dir"
}

neverball_home=$work/neverball-home
mkdir -p "$neverball_home/.neverball"
printf 'fullscreen 0\nwidth 640\nheight 480\n' >"$neverball_home/.neverball/neverballrc"

names=() commands=()
for entry in "$@"; do
  if [[ "$entry" == neverball ]]; then
    names+=(neverball)
    commands+=("env HOME=$neverball_home /usr/games/neverball --level map-easy/easy.sol")
  else
    name=${entry%%=*}
    names+=("$name")
    commands+=("$(prepare_bundle "$name" "${entry#*=}")/Tiltwell")
  fi
done

median() { # [decimals]
  sort -g | awk -v d="${1:-1}" '{ v[NR] = $1 }
    END { if (NR) printf "%.*f", d, (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'
}

xdotool mousemove 640 512
declare -A results
for round in $(seq "$rounds"); do
  for k in "${!names[@]}"; do
    i=$(((k + round - 1) % ${#names[@]}))
    name=${names[$i]} hud=$work/hud-$round-$i
    mkdir -p "$hud"
    GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR=$hud GALLIUM_HUD_PERIOD=1 \
      ${commands[$i]} >"$hud/log" 2>&1 &
    pid=$!
    sleep "$seconds"
    [[ -n "$keep" ]] && import -window root "$keep/$name.png"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    run=$(tail -n +3 "$hud/fps" 2>/dev/null | median)
    results[$name]="${results[$name]:-} ${run:-none}"
    [[ -n "$keep" ]] && cp "$hud/fps" "$keep/$name-round$round.fps"
  done
done

for name in "${names[@]}"; do
  runs=${results[$name]}
  range=$(tr ' ' '\n' <<<"$runs" | grep -v '^$' | grep -v none | sort -g |
    awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }')
  printf '%-14s fps per run:%s  range %s\n' "$name" "$runs" "$range"
done

# Against Neverball, round by round: the machine's drift between rounds cancels.
if [[ -n "${results[neverball]:-}" ]]; then
  read -ra reference <<<"${results[neverball]}"
  for name in "${names[@]}"; do
    [[ $name == neverball ]] && continue
    read -ra runs <<<"${results[$name]}"
    ratios=$(for r in "${!runs[@]}"; do
      [[ ${runs[$r]} == none || ${reference[$r]} == none ]] && continue
      awk -v a="${runs[$r]}" -v b="${reference[$r]}" 'BEGIN { printf "%.2f\n", a / b }'
    done)
    printf '%-14s / neverball per round: %s  median %s\n' "$name" "$(echo $ratios)" \
      "$(median 2 <<<"$ratios")"
  done
fi
