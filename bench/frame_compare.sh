#!/usr/bin/env bash
# This tree's frame against another tree's (today's code, say), run by hand:
#   bench/frame_compare.sh <other tree> [rounds] [frames] [random poses]
# Builds the frame bench against both trees, draws every pose with each and compares the
# pictures (before = the other tree), then times both builds in turns, the order swapped
# every round, the passes one by one and then the game's own frames, and prints each
# figure's median and range over the rounds. Pictures and
# diffs are left in build/frame-compare/. With 0 rounds, only the pictures are compared;
# random poses are drawn and compared beside the fixed ones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TILTWELL_BUILD_DIR:-$root/build}
[[ $# -ge 1 ]] || { echo "usage: $0 <other tree> [rounds] [frames] [random poses]" >&2; exit 2; }
other=$(cd "$1" && pwd) rounds=${2:-5} frames=${3:-300} random=${4:-0}

if [[ -z "${FRAME_COMPARE_IN_X:-}" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target frame-bench image-compare >/dev/null
  cmake -S "$root/bench/other-tree" -B "$build/other-tree-bench" -DTILTWELL_TREE="$other" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build/other-tree-bench" -j "$(nproc)" --target other-frame-bench >/dev/null
  export FRAME_COMPARE_IN_X=1
  exec "$root/tests/support/with-xvfb" "$0" "$@"
fi

before=$build/other-tree-bench/frame-bench after=$build/bench/frame-bench
out=$build/frame-compare
rm -rf "$out"
mkdir -p "$out/before" "$out/after" "$out/runs"

"$before" --images "$out/before" "$random" >"$out/before.log" 2>&1
"$after" --images "$out/after" "$random" >"$out/after.log" 2>&1
echo "== pictures: $other (before) against $root (after)"
"$build/bench/image-compare" "$out/before" "$out/after" "$out/diff" || true

[[ $rounds -gt 0 ]] || exit 0
for round in $(seq "$rounds"); do
  if ((round % 2)); then order="before after"; else order="after before"; fi
  for which in $order; do
    binary=$before
    [[ $which == after ]] && binary=$after
    "$binary" "$frames" 2>/dev/null | grep 'ms/frame' >"$out/runs/$which-$round.txt"
    "$binary" --game "$frames" 2>/dev/null | grep 'ms/frame' >>"$out/runs/$which-$round.txt"
  done
done

echo "== ms per frame over $rounds rounds of $frames frames: median (range); after/before is"
echo "   the median of each round's own ratio, which the machine's drift between rounds spares"
printf '%-17s %-24s %-24s %s\n' "" before after "after/before"
figure_of() { # <run file> <figure>
  grep "^$2:" "$1" | awk '{ print $(NF - 1) }'
}
median_range() {
  sort -g | awk '{ v[NR] = $1 } END { m = (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2;
    printf "%.3f %.3f-%.3f\n", m, v[1], v[NR] }'
}
for figure in "reflection pass" "main pass" "shadow bracket" "physics step" "whole frame" \
  "back to back" "game frame"; do
  read -r bm br <<<"$(for r in $(seq "$rounds"); do figure_of "$out/runs/before-$r.txt" "$figure"; done |
    median_range)"
  read -r am ar <<<"$(for r in $(seq "$rounds"); do figure_of "$out/runs/after-$r.txt" "$figure"; done |
    median_range)"
  read -r ratio _ <<<"$(for r in $(seq "$rounds"); do
    paste <(figure_of "$out/runs/after-$r.txt" "$figure") <(figure_of "$out/runs/before-$r.txt" "$figure") |
      awk '{ print 100 * $1 / $2 }'
  done | median_range)"
  printf '%-17s %-24s %-24s %.0f %%\n' "$figure" "$bm ($br)" "$am ($ar)" "$ratio"
done
