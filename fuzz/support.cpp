/*
 * Gives the fuzz targets a repeatable starting point and a way to stop on a broken rule. FreshRun
 * has to come first in a target: it enters the scratch folder, where the relative names used by
 * WriteFile and LoadAsSavedGame then land.
 */
#include "fuzz/support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "data/game_record.h"
#include "data/record_file.h"
#include "data/rnd.h"
#include "data/roster.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sim/game.h"

namespace fuzz {
namespace {

void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velmora-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("velmora fuzz: scratch folder");
    abort();
  }
  // The game's own data files, for the screens that read them.
  for (const char* name : {"setup.dat", "kvmemo.rnd", "kvdesc.rnd", "kvdata.rnd"}) {
    // A copy that fails is passed over, and the run goes on without that file.
    std::error_code ignored;
    std::filesystem::copy_file(std::filesystem::path(VELMORA_DATA_DIR) / name, name, ignored);
  }
  // Static so that the exit handler, which captures nothing, can reach it, and built before the
  // handler is registered so that it is still alive when that runs. An abort skips the handler and
  // leaves the folder in place.
  static std::string folder;
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

}  // namespace

platform::Headless& FreshRun() {
  EnterScratchFolder();
  static std::unique_ptr<platform::Headless> backend;
  auto next = std::make_unique<platform::Headless>();
  // The new back end is installed before the move below destroys the old one, so the platform is
  // not left with a freed object in between.
  platform::Install(next.get());
  backend = std::move(next);
  platform::Files() = platform::RealFiles();
  RFILECloseAll();
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  CurrentGame().random.Draw(0, 0);  // the same draws for the same input
  return *backend;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  Require(f != nullptr, "scratch file");
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "velmora fuzz: broken: %s\n", what);
  abort();
}

bool LoadAsSavedGame(const uint8_t* data, size_t size) {
  // One player whose saved game is the input.
  std::string bytes(kRosterSize, '\0');
  // Byte 24 of each player record is its flag. The name written next takes bytes 0 to 4 of the
  // first record, terminator included, and so stays clear of it.
  for (int k = 0; k < kRosterSlots; ++k) bytes[k * kPlayerRecordSize + 24] = ' ';
  std::strcpy(bytes.data(), "FUZZ");
  bytes[24] = 'Y';
  WriteFile(kRosterFile, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  WriteFile("one.sav", data, size);
  ::Roster roster;
  OpenRoster(roster);
  Require(roster.savedFlag[1] == 'Y', "the roster offers the save");
  const bool loaded = LoadSavedGame(CurrentGame().record, roster, 1) == LoadResult::Loaded;
  RFILECloseAll();
  return loaded;
}

}  // namespace fuzz
