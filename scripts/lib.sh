# Shared by scripts/play and scripts/test: what the project needs on a Debian machine.
# shellcheck shell=bash

velmora_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# ensure_packages PKG...: installs the Debian packages that are missing (as root),
# or names them and stops.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This is not a Debian machine; please install: cmake g++ ninja ncursesw nlohmann-json libxlsxwriter googletest google-benchmark tmux chromium chromedriver selenium openpyxl (and for the browser and the class server: boost, sqlite3, libsodium, zlib, the VGA console fonts)" >&2
    return 1
  fi
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
      { echo "apt-get could not install: ${missing[*]}" >&2; return 1; }
    return 0
  fi
  echo "VELMORA needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  return 1
}

BUILD_PACKAGES=(cmake g++ ninja-build pkg-config libncurses-dev nlohmann-json3-dev libxlsxwriter-dev)
# The browser edition: the server's HTTP and WebSocket library, a class's
# accounts (SQLite, libsodium), and what the page's glyph atlas is made from.
WEB_PACKAGES=(libboost-dev libsqlite3-dev libsodium-dev zlib1g-dev console-setup-linux)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux locales zlib1g-dev
  "${WEB_PACKAGES[@]}" chromium chromium-driver python3-selenium python3-openpyxl)

# hand_written_environment SOURCE NOTED CLEAN: from the source of ROST, the same
# environment as an instructor might write it by hand (NOTED: a unit or a
# comment after every number, blanks and a plus sign before the starting cash,
# the company and first material names longer than their fields) and the same
# values written cleanly (CLEAN: the names cut to their fields, as the reader
# cuts them). envtool check finds notes only in NOTED, nothing in CLEAN.
hand_written_environment() {
  awk -v noted="$2" -v clean="$3" '
    match($0, /^ *[0-9]+ \| [^|]* \| /) {
      head = substr($0, 1, RLENGTH); value = substr($0, RLENGTH + 1); n = head + 0
      nv = value; cv = value
      if (n == 1) { nv = "\"ООО \"Экран Плюс Регион-Юг\"\""; cv = "\"ООО \"Экран Плюс Регион-\"" }
      else if (n == 10) { nv = "\"Пластик АБС-2Х\""; cv = "\"Пластик АБС\"" }
      else if (n == 5) nv = value "  (месяц)"
      else if (n == 55) nv = "\" +" value ".00 $\""
      else if (value ~ /^-?[0-9.]+$/) nv = value "  (прим.)"
      print head nv >noted; print head cv >clean; next
    }
    { print >noted; print >clean }' "$1"
}
