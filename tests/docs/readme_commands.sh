#!/usr/bin/env bash
# Runs the shell command blocks of a guide as a reader would type them: in
# order, in one shell, after installing the build into a temporary prefix put
# on PATH, in a temporary folder with a temporary HOME and VELMORA_DIR. A block
# whose fence follows the line "<!-- doc-test: skip (why) -->" is not run.
#   tests/docs/readme_commands.sh CMAKE BUILD_DIR GUIDE.md...
set -uo pipefail
cmake=$1 build=$2
shift 2
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
if ! "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAILED: cmake --install $build" >&2
  exit 1
fi

# Writes the runnable blocks of a guide as one script, each block announced
# with its line so that a failure names it.
extract() {
  awk '
    /^[[:space:]]*<!-- doc-test: skip/ { skip = 1; next }
    /^[[:space:]]*```sh[[:space:]]*$/ && !inside {
      inside = 1
      if (!skip) { run = 1; printf "echo \"## block at line %d\"\n", NR }
      skip = 0
      next
    }
    /^[[:space:]]*```/ && inside { inside = 0; run = 0; next }
    inside && run { sub(/^   /, ""); print }
    !inside && NF { skip = 0 }
  ' "$1"
}

failures=0
for guide in "$@"; do
  name=$(basename "$guide")
  dir=$work/$name
  mkdir -p "$dir/home" "$dir/here" "$dir/tmp"
  { echo "set -e -o pipefail"; extract "$guide"; } >"$dir/blocks.sh"
  blocks=$(grep -c '^echo "## block' "$dir/blocks.sh")
  if [ "$blocks" -eq 0 ]; then
    echo "FAILED: $name has no command block to run" >&2
    failures=$((failures + 1))
    continue
  fi
  if ! (cd "$dir/here" && env -i PATH="$work/prefix/bin:$PATH" HOME="$dir/home" \
      VELMORA_DIR="$dir/velmora" TMPDIR="$dir/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
      bash "$dir/blocks.sh" >"$dir/out.log" 2>&1); then
    echo "FAILED: a command block of $name:" >&2
    tail -n 40 "$dir/out.log" >&2
    failures=$((failures + 1))
    continue
  fi
  echo "$name: $blocks command blocks ran"
done
exit $((failures > 0))
