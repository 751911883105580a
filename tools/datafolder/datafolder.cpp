/*
 * Works out where the game's folders and program are, and brings the player's folder up to date
 * from the bundle. The functions that take a Lookup prefer an environment variable and fall back
 * to a default path. Prepare does the writing: it compares bundled files with the player's,
 * replaces those that differ through Install, and sets the colour in setup.dat last. It stops at
 * the first failure, returning false with a message in error.
 */
#include "tools/datafolder/datafolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace datafolder {
namespace {

// Where setup.dat keeps colourWanted (16 bits): 1 colour, 0 monochrome.
constexpr size_t kColourWantedOffset = 56;

// Unset and empty both come back as an empty string, so callers need only one test.
std::string Value(const Lookup& env, const char* name) {
  const char* v = env(name);
  return v ? std::string(v) : std::string();
}

// The size test comes first because the subtraction is unsigned: for "a" and ".sav", 1 - 4 would
// wrap around.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The player's own files and the environments are only ever added, never replaced.
bool IsPlayersOwn(std::string name) {
  // Lower case makes PLAYER.DAT and NORMAL.ENV match as well.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name == "player.dat" || name == "rnd.rnd" || EndsWith(name, ".sav") ||
         EndsWith(name, ".env");
}

bool ReadWhole(const fs::path& p, std::string& out) {
  return platform::ReadWholeFile(p, out, size_t{1} << 30, platform::ReadFrom::Named) ==
         platform::ReadOutcome::Read;
}

// umask() tells the mask only while setting a new one, so the old value is put back at once.
mode_t Umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// Writes `bytes` as `target` atomically with the permissions a copy of `from` gets.
bool Install(const fs::path& from, const fs::path& target, const std::string& bytes,
             std::string& error) {
  // The mode is read before the replacement because SetColour passes one path as both from and
  // target.
  struct stat st;
  if (stat(from.c_str(), &st) != 0 || !platform::ReplaceFile(target, bytes.data(), bytes.size())) {
    error = "cannot write " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  // 07777 drops the file type bits; a 0666 source under umask 022 gives 0644.
  chmod(target.c_str(), (st.st_mode & 07777) & ~Umask());
  return true;
}

bool SetColour(const fs::path& setup, bool colour, std::string& error) {
  std::string bytes;
  if (!ReadWhole(setup, bytes)) {
    error = "cannot read " + setup.string();
    return false;
  }
  // A short file grows with zeros up to the field, as writing past its end would.
  if (bytes.size() < kColourWantedOffset + 2) bytes.resize(kColourWantedOffset + 2, '\0');
  // Low byte first: colour is stored as 1, 0 at offsets 56 and 57.
  const char want[2] = {colour ? '\1' : '\0', '\0'};
  if (bytes[kColourWantedOffset] == want[0] && bytes[kColourWantedOffset + 1] == want[1])
    return true;
  bytes[kColourWantedOffset] = want[0];
  bytes[kColourWantedOffset + 1] = want[1];
  return Install(setup, setup, bytes, error);
}

}  // namespace

const char* SystemLookup(const char* name) { return std::getenv(name); }

std::string PlayerFolder(const Lookup& env) {
  std::string dir = Value(env, "VELMORA_DIR");
  if (!dir.empty()) return dir;
  std::string xdg = Value(env, "XDG_DATA_HOME");
  if (!xdg.empty()) return xdg + "/velmora";
  std::string home = Value(env, "HOME");
  // Without this the path would start at the root, as /.local/share/velmora; the launcher stops on
  // an empty one.
  if (home.empty()) return {};
  return home + "/.local/share/velmora";
}

std::string BundledFolder(const std::string& programFolder, const Lookup& env) {
  std::string b = Value(env, "VELMORA_BUNDLED");
  return b.empty() ? programFolder + "/../share/velmora" : b;
}

std::string GameProgram(const std::string& programFolder, const Lookup& env) {
  std::string g = Value(env, "VELMORA_GAME");
  return g.empty() ? programFolder + "/velmora-game" : g;
}

std::string ProgramFolder() {
  std::error_code ec;
  // When the link cannot be read, the current directory stands in for the program's folder.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

bool Prepare(const std::string& bundled, const std::string& dir, bool colour, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(bundled, ec)) {
    error = "game files missing: " + bundled;
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot make the folder " + dir + (ec ? ": " + ec.message() : "");
    return false;
  }
  // A bundle that cannot be opened gives the loop nothing to visit, so this is tested after it.
  std::error_code listing;
  for (const auto& entry : fs::directory_iterator(bundled, listing)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden files are not part of the bundle
    if (!entry.is_regular_file()) {
      error = "not a file in the bundle: " + entry.path().string();
      return false;
    }
    const fs::path target = fs::path(dir) / name;
    std::error_code missing;
    // The link itself is examined, not its target, so a player.dat that is a dangling link still
    // counts as present.
    bool present = fs::exists(fs::symlink_status(target, missing));
    if (IsPlayersOwn(name) && present) continue;
    std::string bytes, old;
    if (!ReadWhole(entry.path(), bytes)) {
      error = "cannot read " + entry.path().string();
      return false;
    }
    // An equal file costs no write; one that differs or cannot be read is replaced.
    if (present && ReadWhole(target, old) && old == bytes) continue;
    if (!Install(entry.path(), target, bytes, error)) return false;
  }
  if (listing) {
    error = "cannot list " + bundled + ": " + listing.message();
    return false;
  }
  // Must follow the loop, which may just have put the bundled setup.dat over the one with the
  // player's colour.
  const fs::path setup = fs::path(dir) / "setup.dat";
  if (fs::exists(setup, ec)) return SetColour(setup, colour, error);
  return true;
}

}  // namespace datafolder
