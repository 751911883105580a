#!/usr/bin/env bash
# scripts/check-layers on a tiny tree of its own: an include across the layers
# is reported with its file and line and fails the check, a tree that follows
# them passes; and the real tree passes.
#   tests/tools/check_layers.sh SOURCE_DIR
set -uo pipefail
src=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree: the script, a class header that may use the generic server, and a
# server file (server/game.cpp) whose third line includes HEADER.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts" "$work/tree/server" "$work/tree/classroom" "$work/tree/platform"
  cp "$src/scripts/check-layers" "$work/tree/scripts/"
  git -C "$work/tree" init -q
  printf '#pragma once\n' >"$work/tree/platform/stream.h"
  printf '#pragma once\n#include "server/game.h"\n' >"$work/tree/classroom/accounts.h"
  printf '#pragma once\n' >"$work/tree/server/game.h"
  printf '#include "server/game.h"\n\n#include "%s"\n' "$1" >"$work/tree/server/game.cpp"
}

# case: header included by server/game.cpp | exit | what the output must say
cases=(
  "platform/stream.h|0|includes follow the layers"
  "classroom/accounts.h|1|server/game.cpp:3: server/ may not include classroom/"
)
for c in "${cases[@]}"; do
  IFS='|' read -r header want says <<<"$c"
  make_tree "$header"
  "$work/tree/scripts/check-layers" >"$work/out" 2>&1 </dev/null
  rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF "$says" "$work/out"; then
    echo "FAILED: $header: exit $rc (wanted $want), output: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
done

if ! "$src/scripts/check-layers" >"$work/out" 2>&1 </dev/null; then
  echo "FAILED: the real tree: $(cat "$work/out")" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "check-layers: fixture cases and the real tree as expected"
exit $((failures > 0))
