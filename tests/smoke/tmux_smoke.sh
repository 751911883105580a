#!/usr/bin/env bash
# Runs the real terminal binary inside tmux (80x25, UTF-8) and checks what the
# pane shows at each stage the program reaches.
#   tests/smoke/tmux_smoke.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
game="$build/shell/velmora-game"
data="$build/data-files"
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux smoke test (tmux is not installed)"
  exit 0
fi
[ -x "$game" ] || { echo "tmux smoke: no $game" >&2; exit 1; }

base="velmora-smoke-$$"
sock=$base-0
stage=0
work=$(mktemp -d)
trap 'tmux -L "$sock" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
failures=0
locale=C.UTF-8
game_term=xterm-256color  # TERM of the game's pane

pane() { tmux -L "$sock" capture-pane -p -t smoke 2>/dev/null; }

# start FOLDER: runs the game there; the shell prints the exit code after it.
start() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  stage=$((stage + 1))
  sock=$base-$stage  # a new server each time: a dying one may still hold the old socket
  tmux -L "$sock" -f /dev/null new-session -d -s smoke -x 80 -y 25 \
    "cd '$1' && LANG=$locale LC_ALL=$locale TERM=$game_term '$game'; echo \"EXIT=\$?.\"; sleep 60"
}

# expect TEXT SECONDS: waits until the pane shows TEXT.
expect() {
  local text=$1 secs=$2 i
  for ((i = 0; i < secs * 10; i++)); do
    if pane | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "tmux smoke: FAILED waiting for: $text" >&2
  echo "---- pane ----" >&2
  pane >&2
  echo "--------------" >&2
  failures=$((failures + 1))
  return 1
}

# The pane must not show replacement characters or escape debris.
clean() {
  if pane | grep -qP '\x{FFFD}|\^\[|\[\?[0-9]|~@'; then
    echo "tmux smoke: FAILED: garbled pane at $1" >&2
    pane >&2
    failures=$((failures + 1))
  fi
}

# 1. No setup.dat: the message, five seconds, exit code 1.
mkdir -p "$work/empty"
start "$work/empty"
expect "Не найден файл SETUP.DAT в текущем каталоге." 5 && clean "missing setup"
expect "EXIT=1." 10

# keys KEY...: sends tmux key names to the game.
keys() { tmux -L "$sock" send-keys -t smoke "$@"; }

# The month label of the main screen (row 2 of the left panel).
month_label() { pane | sed -n 2p | cut -c1-21 | tr -d '║ '; }

# Back to the main screen through whatever the month shows after it (memo
# pages, warnings): Esc until the main menu is there again.
back_to_main() {
  local i
  for ((i = 0; i < 40; i++)); do
    sleep 0.3
    if pane | grep -qF "ГЛАВНОЕ МЕНЮ"; then return 0; fi
    keys Escape
  done
  expect "ГЛАВНОЕ МЕНЮ" 1
}

# 2. With the bundled data: the title, the roster, a new player and a new game,
# the main screen, one month, saving and the goodbye, exit code 0.
mkdir -p "$work/game"
cp "$data"/* "$work/game/" 2>/dev/null
if ! ls "$work/game"/*.ENV >/dev/null 2>&1; then
  echo "SKIPPED: tmux smoke game stages (no environment file in $data)"
  start "$work/game"
  expect "МЕНЮ ИГРОКОВ" 15 && keys Escape && sleep 0.3 && keys Enter && sleep 0.3 && keys Enter
  expect "До Свидания ..." 10 && clean "goodbye"
  expect "EXIT=0." 10
else
  start "$work/game"
  expect "Русская версия компьютерной деловой игры" 10 && clean "title"
  expect "МЕНЮ ИГРОКОВ" 15 && clean "roster menu"
  keys Enter
  expect "Введите полное имя и нажмите <Enter>..." 5
  keys -l "Смоков"
  keys Enter
  expect "Смоков" 5 && expect "Нет" 5 && clean "player added"
  keys Right Enter
  expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
  if [ "$(ls "$work/game"/*.ENV | wc -l)" -gt 1 ]; then
    expect "Выберите файл с деловой средой ..." 5 && keys Enter
    expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
  fi
  expect "ГЛАВНОЕ МЕНЮ" 30 && back_to_main && clean "main screen"
  before=$(month_label)
  keys Enter  # "Переход к след.месяцу"
  sleep 0.5
  back_to_main
  after=$(month_label)
  if [ -z "$before" ] || [ "$before" = "$after" ]; then
    echo "tmux smoke: FAILED: the month did not advance ('$before' -> '$after')" >&2
    pane >&2
    failures=$((failures + 1))
  fi
  clean "next month"
  keys Down Down Down Down Down Down Enter  # "Сохранение и выход"
  expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
  expect "До Свидания . . ." 10 && clean "goodbye"
  expect "EXIT=0." 10
  [ -s "$work/game/one.sav" ] || { echo "tmux smoke: FAILED: no one.sav" >&2; failures=$((failures + 1)); }
fi

# 3. A game in play survives what ends the program, and the terminal is given
# back as it was: SIGTERM at the main screen, Ctrl+C inside a number field, the
# window closed (SIGHUP), kill -9; the save then holds the month reached.
# While the window is too small, keys are dropped.
if [ -s "$work/game/one.sav" ]; then
  # start_kept: the game in the folder with the terminal settings noted before
  # and after; the shell outlives a Ctrl+C that ends the game.
  start_kept() {
    rm -f "$work/stty.before" "$work/stty.after"
    tmux -L "$sock" kill-server >/dev/null 2>&1
    stage=$((stage + 1))
    sock=$base-$stage
    tmux -L "$sock" -f /dev/null new-session -d -s smoke -x 80 -y 25 \
      "cd '$work/game' && export LANG=$locale LC_ALL=$locale TERM=xterm-256color; trap : INT; \
       stty -a >'$work/stty.before'; '$game'; echo \"EXIT=\$?.\"; stty -a >'$work/stty.after'; sleep 60"
  }
  game_pid() { pgrep -P "$(tmux -L "$sock" display -p -t smoke '#{pane_pid}')" -x velmora-game; }
  saved_month() { od -An -tu2 -j 8540 -N2 "$work/game/one.sav" | tr -d ' '; }
  expect_month() {
    local got
    got=$(saved_month)
    if [ "$got" != "$1" ]; then
      echo "tmux smoke: FAILED: $2: the save holds month $got, not $1" >&2
      failures=$((failures + 1))
    fi
  }
  expect_sane() {
    local i
    for ((i = 0; i < 50; i++)); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
    if ! cmp -s "$work/stty.before" "$work/stty.after"; then
      echo "tmux smoke: FAILED: $1: the terminal settings changed" >&2
      diff "$work/stty.before" "$work/stty.after" >&2
      failures=$((failures + 1))
    fi
  }
  resume() {
    expect "МЕНЮ ИГРОКОВ" 15 && keys Right Down Enter
    expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
    expect "ГЛАВНОЕ МЕНЮ" 15 && back_to_main
  }
  next_month() { keys Enter; sleep 0.5; back_to_main; }
  month=$(saved_month)

  start_kept "$work/game"
  resume && next_month
  month=$((month + 1))
  kill -TERM "$(game_pid)"
  expect "EXIT=143." 10 && expect_sane "SIGTERM"
  expect_month "$month" "SIGTERM at the main screen"

  start_kept "$work/game"
  resume && next_month
  month=$((month + 1))
  keys End Enter  # "Сбыта и Маркетинга"
  sleep 0.5
  keys Down Enter  # the advertising budget
  sleep 0.5
  keys 7 7
  sleep 0.3
  keys C-c
  expect "EXIT=130." 10 && expect_sane "Ctrl+C in a number field"
  expect_month "$month" "Ctrl+C in a number field"

  start_kept "$work/game"
  resume
  before=$(month_label)
  tmux -L "$sock" resize-window -t smoke -x 60 -y 20
  expect "Окно терминала мало" 5
  keys Enter  # dropped: no month goes by
  sleep 0.5
  tmux -L "$sock" resize-window -t smoke -x 80 -y 25
  expect "ГЛАВНОЕ МЕНЮ" 5
  sleep 0.5
  if [ "$(month_label)" != "$before" ]; then
    echo "tmux smoke: FAILED: a key pressed while the window was too small was acted on" >&2
    failures=$((failures + 1))
  fi
  next_month
  month=$((month + 1))
  tmux -L "$sock" kill-server  # the window closed: SIGHUP
  sleep 1
  expect_month "$month" "the window closed"

  start_kept "$work/game"
  resume && next_month
  month=$((month + 1))
  kill -KILL "$(game_pid)"
  sleep 0.5
  expect_month "$month" "kill -9"
  start_kept "$work/game"
  resume && clean "resumed after kill -9"
  keys Down Down Down Down Down Down Enter  # "Сохранение и выход"
  expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
  expect "EXIT=0." 10 && expect_sane "saving"
  expect_month "$month" "loaded and saved again"
fi

# 4. Other terminals' keys: the game under TERM=linux, screen and tmux gets the
# bytes each of them sends for F1, Down and End (tmux: its own keys). F1 is no
# key of the game: typed into the name field it adds nothing (a misread one
# would add a junk letter); Down must reach the second action ("Удаление
# игрока", which asks about the one player) and End the last ("Окончание игры").
# term_keys TERM F1 DOWN END: hex bytes, or tmux key names when TERM is tmux-256color.
term_keys() {
  local term=$1 folder="$work/keys-$1"
  send() { if [ "$term" = tmux-256color ]; then keys "$1"; else keys -H $1; fi; }
  mkdir -p "$folder"
  cp "$data"/* "$folder/" 2>/dev/null
  game_term=$term
  start "$folder"
  expect "МЕНЮ ИГРОКОВ" 15 || return
  keys Enter
  expect "Введите полное имя и нажмите <Enter>..." 5
  sleep 0.3  # the field has begun reading (keys typed before it are dropped)
  send "$2"
  keys -l "Клавиш"
  keys Enter
  expect "Клавиш" 5 && clean "$term: name typed after F1"
  if pane | grep -qE "[A-Za-z~]Клавиш"; then
    echo "tmux smoke: FAILED: $term: F1 typed something into the name field" >&2
    pane >&2
    failures=$((failures + 1))
  fi
  sleep 0.3
  send "$3"
  keys Enter
  expect "Вы согласны ( Да  или  Нет )?" 5 || echo "tmux smoke: ($term: Down)" >&2
  keys Escape
  sleep 0.3
  send "$4"
  keys Enter
  expect "Вы согласны ( Да  или  Нет )?" 5 && keys Enter
  expect "До Свидания ..." 5 || echo "tmux smoke: ($term: End)" >&2
  expect "EXIT=0." 10
  game_term=xterm-256color
}
if ls "$data"/*.ENV >/dev/null 2>&1; then
  term_keys linux "1b 5b 5b 41" "1b 5b 42" "1b 5b 34 7e"
  term_keys screen "1b 4f 50" "1b 4f 42" "1b 5b 34 7e"
  term_keys tmux-256color F1 Down End
fi

if [ "$failures" -ne 0 ]; then
  echo "tmux smoke: $failures check(s) failed" >&2
  exit 1
fi
echo "tmux smoke test passed"
