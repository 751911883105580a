#!/usr/bin/env bash
# Every tool answers --help with its usage (exit 0), names an unknown option
# as unknown (exit 2) and takes every option its usage line lists.
#   tests/tools/tool_options.sh TOOL...
set -uo pipefail
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for tool in "$@"; do
  name=$(basename "$tool")
  "$tool" --help >"$out" 2>"$err" </dev/null
  rc=$?
  if [ "$rc" -ne 0 ] || ! grep -qiE "usage|$name" "$out"; then
    echo "FAILED: $name --help: exit $rc, output: $(head -c 200 "$out")" >&2
    failures=$((failures + 1))
  fi
  # The options of the "usage:" line and its indented continuation; each one,
  # put before an unknown option, must not be the one refused.
  options=$(awk '/^usage:/ { u = 1; print; next } u && /^[[:space:]]/ { print; next } { u = 0 }' \
    "$out" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  for option in $options; do
    timeout 20 "$tool" "$option" --no-such-option >/dev/null 2>"$err" </dev/null
    if grep -qE "(unknown option|неизвестный ключ) $option\b" "$err"; then
      echo "FAILED: $name refuses $option, which its usage lists" >&2
      failures=$((failures + 1))
    fi
  done
  "$tool" --no-such-option >"$out" 2>"$err" </dev/null
  rc=$?
  if [ "$rc" -ne 2 ] || ! grep -qE "(unknown option|неизвестный ключ) --no-such-option" "$err"; then
    echo "FAILED: $name --no-such-option: exit $rc, errors: $(head -c 200 "$err")" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "$# tools answer --help and refuse unknown options"
exit $((failures > 0))
