#!/usr/bin/env bash
# Whole courses played by velmora-batch against the figures kept for them in
# expected/NAME/: the series of every month (months.csv), the printed lines
# (lines.txt) and a digest of the final game record (final.sha256).
#   tests/figures/pinned.sh check|write BATCH DATA_DIR
# `write` (scripts/pin-figures) replaces the kept figures with today's; a
# commit that changes them says why the figures moved.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: pinned.sh check|write BATCH DATA_DIR" >&2; exit 2; }
mode=$1 batch=$2 data=$3
case "$mode" in check | write) ;; *) echo "pinned.sh: check or write, not $mode" >&2; exit 2 ;; esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
while read -r name env strategy counter discard; do
  case "$name" in '' | '#'*) continue ;; esac
  dir=$work/$name
  mkdir -p "$dir/out"
  cp "$data/kvdata.rnd" "$dir/"
  # The seed file: two little-endian 16-bit counters.
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((counter & 255)) $((counter >> 8)) \
    $((discard & 255)) $((discard >> 8)))" >"$dir/rnd.rnd"
  "$batch" --dir "$dir" --env "$data/$env" --strategy "$strategy" --csv "$dir/out/months.csv" \
    --out "$dir/final.rec" >"$dir/out/lines.txt"
  sha256sum <"$dir/final.rec" | cut -d' ' -f1 >"$dir/out/final.sha256"
  kept=$here/expected/$name
  if [ "$mode" = write ]; then
    mkdir -p "$kept"
    cp "$dir/out/months.csv" "$dir/out/lines.txt" "$dir/out/final.sha256" "$kept/"
    echo "pinned.sh: $name written ($(tail -n 1 "$dir/out/lines.txt"))"
  elif ! diff -u "$kept" "$dir/out"; then
    echo "FAILED: the figures of $name ($env, $strategy, seeds $counter $discard) moved" >&2
    failures=$((failures + 1))
  fi
done <"$here/courses"
[ "$failures" -eq 0 ]
