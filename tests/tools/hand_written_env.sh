#!/usr/bin/env bash
# An environment written by hand (units and comments after the numbers, names
# longer than their fields) is played by velmora-batch and velmora-balance
# exactly as the same values written cleanly; a file with a fault is still
# refused, the fault named.
#   tests/tools/hand_written_env.sh ENVTOOL BATCH BALANCE DATA_FILES SOURCE_ROOT
set -uo pipefail
envtool=$1 batch=$2 balance=$3 data=$4 root=$5
source "$root/scripts/lib.sh"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

hand_written_environment "$root/content/env/ROST.txt" "$work/noted.txt" "$work/clean.txt"
for kind in noted clean; do
  mkdir -p "$work/$kind"
  cp "$data/kvdata.rnd" "$data/rnd.rnd" "$work/$kind/"
  "$envtool" compile "$work/$kind.txt" -o "$work/$kind/HAND.ENV" >"$work/$kind.compile" 2>&1 ||
    fail "envtool compile $kind: $(cat "$work/$kind.compile")"
done
grep -q "замечание: значение 5 .*игра читает 2 из \"2  (месяц)\"" "$work/noted.compile" ||
  fail "the noted file has no note on value 5: $(head -3 "$work/noted.compile")"
grep -q "ошибка" "$work/noted.compile" && fail "the noted file has faults: $(grep ошибка "$work/noted.compile")"
grep -qx "$work/clean/HAND.ENV: в порядке" "$work/clean.compile" ||
  fail "the clean file has findings: $(head -3 "$work/clean.compile")"

# The same course from both: the months printed, the CSV and the final record.
for kind in noted clean; do
  "$batch" --dir "$work/$kind" --env "$work/$kind/HAND.ENV" --strategy steady --months 12 \
    --csv "$work/$kind.csv" --out "$work/$kind.rec" >"$work/$kind.batch" 2>&1 ||
    fail "velmora-batch $kind: exit $?: $(tail -2 "$work/$kind.batch")"
  "$balance" --data "$work/$kind" --env HAND.ENV --seeds 2 --each --jobs 2 >"$work/$kind.balance" 2>&1 ||
    fail "velmora-balance $kind: exit $?: $(tail -2 "$work/$kind.balance")"
done
[ "$(wc -l <"$work/noted.batch")" -ge 13 ] || fail "velmora-batch played less than 12 months"
grep -q '^course ООО "Экран Плюс Регион-, months 2 to 48' "$work/noted.batch" ||
  fail "velmora-batch: $(head -1 "$work/noted.batch")"
for f in batch csv rec balance; do
  cmp -s "$work/noted.$f" "$work/clean.$f" || fail "the noted and the clean $f differ"
done

# Faults: refused by envtool compile (unless --force), velmora-batch and velmora-balance.
mkdir -p "$work/faulty"
cp "$data/kvdata.rnd" "$data/rnd.rnd" "$work/faulty/"
# case: sed expression on the clean source @ what the refusal names
cases=(
  's/^(  6 \| [^|]*\| ).*/\10  (месяц)/@значение 6 '
  's/^(  5 \| [^|]*\| ).*/\150/@значение 5 '
  's/^( 23 \| [^|]*\| ).*/\10/@значение 23 '
  's/^( 38 \| [^|]*\| ).*/\1\$699/@значение 38 '
)
for c in "${cases[@]}"; do
  expr=${c%%@*} names=${c#*@}
  sed -E "$expr" "$work/clean.txt" >"$work/faulty.txt"
  rm -f "$work/faulty/HAND.ENV"
  "$envtool" compile "$work/faulty.txt" -o "$work/faulty/HAND.ENV" >"$work/out" 2>&1
  rc=$?
  { [ $rc -eq 1 ] && [ ! -e "$work/faulty/HAND.ENV" ] && grep -q "ошибка: $names" "$work/out"; } ||
    fail "$expr: envtool compile exit $rc: $(head -3 "$work/out")"
  "$envtool" compile "$work/faulty.txt" -o "$work/faulty/HAND.ENV" --force >"$work/out" 2>&1
  rc=$?
  { [ $rc -eq 1 ] && [ -e "$work/faulty/HAND.ENV" ]; } || fail "$expr: --force exit $rc"
  "$batch" --dir "$work/faulty" --env "$work/faulty/HAND.ENV" >"$work/out" 2>&1
  rc=$?
  { [ $rc -eq 1 ] && grep -q "$names" "$work/out"; } || fail "$expr: velmora-batch exit $rc: $(head -3 "$work/out")"
  "$balance" --data "$work/faulty" --env HAND.ENV --seeds 1 >"$work/out" 2>&1
  rc=$?
  { [ $rc -eq 1 ] && grep -q "$names" "$work/out"; } || fail "$expr: velmora-balance exit $rc: $(head -3 "$work/out")"
done
# A file that ends early.
head -c 500 "$work/clean/HAND.ENV" >"$work/faulty/HAND.ENV"
"$batch" --dir "$work/faulty" --env "$work/faulty/HAND.ENV" >"$work/out" 2>&1
rc=$?
{ [ $rc -eq 1 ] && grep -q "файл кончается раньше" "$work/out"; } || fail "cut file: velmora-batch exit $rc: $(cat "$work/out")"

[ $failures -eq 0 ] || exit 1
echo "hand-written environments: played as their clean twins; faults refused"
