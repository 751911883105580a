#!/usr/bin/env bash
# Every numeric option of the tools, with values it must take and values it
# must refuse. A value taken is followed by an unknown option, so the tool stops
# at that (exit 2, the unknown option named) without running; a value refused
# stops it first, with exit 2 and a message naming the option and the value.
#   tests/tools/numeric_options.sh TOOL...   (the optional ones may be missing)
set -uo pipefail
failures=0 checked=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# tool option good-values | bad-values
cases=(
  "velmora-balance --seeds 1 20000 ' 7' +5 007 | 1x 0 20001 '' -1 0x10 1e3 1.5 '2 2'"
  "velmora-balance --first 0 19999 | 2y -1 20000 abc"
  "velmora-balance --jobs 1 1024 | 2y 0 1025 99999999999999999999"
  "velmora-batch --months 0 1000 ' 12' | 12x -1 1001 ''"
  "velmora-batch --slot 1 9 | 0 10 1x ''"
  "velmora-monkey --seeds 5 1-100 0-0 | 1x 1-2y -3 x-5 ''"
  "velmora-monkey --jobs 0 1 64 | 2y -1 ''"
  "velmora-monkey --keys 0 600 | 600k -5"
  "velmora-monkey --timeout 5 0.5 .25 86400 | 5s -1 1e3 inf nan"
  "velmora-monkey --print 0 17 | 17x -1"
  "velmora-monkey --kill 0 3 | 3x -1"
  "ptybench --runs 1 1000 | 1x 0 1001"
  "ptybench --quiet 1 60000 | 10ms 0 60001"
  "ptybench --timeout 1 600 | 1s 0 601"
  "velmora-shot --page 1 3 | 1x 0 -1"
)
# Tools built only when their libraries are found; missing, they are skipped.
optional=" velmora-shot "

# velmora-server (with Boost, SQLite and libsodium); the port of --listen is
# digits only, as an address is one word.
optional+=" velmora-server "
cases+=(
  "velmora-server --grace 0 86400 ' 30' +5 | 30s -1 86401 '' 1e3 0x10"
  "velmora-server --idle 1 3600 | 0 3601 2x ''"
  "velmora-server --listen 127.0.0.1:0 '[::1]:65535' | 127.0.0.1:1x 127.0.0.1:65536 127.0.0.1:+80 '127.0.0.1: 80' 127.0.0.1: :80 ''"
)

# velmora-classload (with the server); pairs of numbers are refused whole.
optional+=" velmora-classload "
cases+=(
  "velmora-classload --students 1 1000 1,5,10 ' 7' | 0 1001 1x 1,2y 1,,2 '' -5 0x10"
  "velmora-classload --months 1 60 | 0 61 12x"
  "velmora-classload --think 0.3-3 0-600 2-2 | 3-1 1-601 0.3 x-1 1-2s 1e-1-3 -1-3 ''"
  "velmora-classload --stagger 0 3600 2.5 | -1 3601 1s inf nan 1e3"
  "velmora-classload --seed 0 999999999999 | 1000000000000 -1 1x"
  "velmora-classload --limit 1 14400 | 0 14401 60s"
  "velmora-classload --stuck 1 3600 | 0 3601 5m"
  "velmora-classload --dashboard 0 0.5 3600 | -1 3601 5x"
  "velmora-classload --target-ms 0.001 1000000 | 0 1000001 100ms"
  "velmora-classload --server-pid 1 4194304 | 0 4194305 1x"
  "velmora-classload --idle 1 3600 | 0 3601 2x"
  "velmora-classload --waiters 0 1000 | -1 1001 2x"
  "velmora-classload --wait-at-login 0 3600 | -1 3601 40s"
  "velmora-classload --export 0.1 3600 | 0 0.05 3601 15s"
  "velmora-classload --lock-db 15:5 0.1:0.1 3600:600 | 15 15:601 0:5 15:5s x:5 ''"
  "velmora-classload --course-files 0 100000 | -1 100001 2k"
)

for row in "${cases[@]}"; do
  eval "words=(${row%%|*})"
  eval "bad=(${row#*|})"
  tool=${words[0]} option=${words[1]}
  path=
  for given in "$@"; do [ "$(basename "$given")" = "$tool" ] && path=$given; done
  if [ -z "$path" ]; then
    case "$optional" in *" $tool "*) continue ;; esac
    echo "FAILED: $tool not given" >&2
    failures=$((failures + 1))
    continue
  fi
  for value in "${words[@]:2}" "${bad[@]}"; do
    taken=no
    for good in "${words[@]:2}"; do [ "$value" = "$good" ] && taken=yes; done
    checked=$((checked + 1))
    timeout 20 "$path" "$option" "$value" --no-such-option >/dev/null 2>"$err" </dev/null
    rc=$?
    if [ "$taken" = yes ]; then
      # stopped at the unknown option, past the value
      grep -qE "(unknown option|неизвестный ключ) --no-such-option" "$err" && [ "$rc" -eq 2 ] &&
        continue
    else
      # stopped at the value, with the option and the value named
      grep -qF -- "$option" "$err" && grep -qF -- "\"$value\"" "$err" &&
        ! grep -qF -- "--no-such-option" "$err" && [ "$rc" -eq 2 ] && continue
    fi
    echo "FAILED: $tool $option '$value' (taken: $taken): exit $rc, $(head -c 300 "$err")" >&2
    failures=$((failures + 1))
  done
done
[ "$failures" -eq 0 ] && echo "$checked option values read as they should"
exit $((failures > 0))
