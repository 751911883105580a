#!/usr/bin/env bash
# The launcher refuses a terminal the game cannot draw on, with a message, exit
# code 1 and nothing made in the data folder.
#   tests/tools/launcher_refusals.sh LAUNCHER DATA_FILES
set -uo pipefail
launcher=$1 data=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# case: environment settings | what the message must say
cases=(
  "LANG=C LC_ALL=C TERM=xterm|the locale must use UTF-8"
  "LANG= LC_ALL= TERM=xterm|the locale must use UTF-8"
  "LC_ALL=C.UTF-8 TERM=dumb|the terminal must address the cursor"
  "LC_ALL=C.UTF-8 TERM=|the terminal must address the cursor"
)
for c in "${cases[@]}"; do
  settings=${c%%|*} says=${c#*|}
  # shellcheck disable=SC2086
  env -i PATH="$PATH" HOME="$work" $settings VELMORA_DIR="$work/data" VELMORA_BUNDLED="$data" \
    VELMORA_GAME=/bin/true "$launcher" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF "$says" "$work/err" || [ -e "$work/data" ]; then
    echo "FAILED: $settings: exit $rc, errors: $(cat "$work/err")" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "${#cases[@]} unsuitable terminals refused"
exit $((failures > 0))
