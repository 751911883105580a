#include "classroom/class_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "data/class_player.h"
#include "data/env_format.h"
#include "data/pace.h"
#include "data/rnd.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

// Larger than any environment or pace file.
constexpr size_t kMaxClassFile = 1 << 20;

// The file at `path` made to hold `want`; it is left alone when it does.
bool WriteIfChanged(const std::string& path, const std::string& want, std::string& error) {
  std::string have;
  if (platform::ReadWholeFile(path, have, kMaxClassFile) == platform::ReadOutcome::Read && have == want)
    return true;
  if (!platform::ReplaceFile(path, want.data(), want.size())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// `name` in the student's folder made equal to the class's copy, or removed
// when the class has none.
bool Mirror(const std::string& from, const std::string& to, std::string& error) {
  std::string want;
  const platform::ReadOutcome source = platform::ReadWholeFile(from, want, kMaxClassFile);
  if (source == platform::ReadOutcome::Missing) {
    if (unlink(to.c_str()) != 0 && errno != ENOENT) {
      error = "cannot remove " + to + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (source != platform::ReadOutcome::Read) {
    error = "cannot read " + from;
    return false;
  }
  return WriteIfChanged(to, want, error);
}

// The class's seed file, made once with random counters in their ranges.
bool EnsureSeedFile(const ClassFolder& c, std::string& error) {
  struct stat st;
  if (lstat(c.SeedFile().c_str(), &st) == 0) return true;
  std::random_device device;
  SeedFile seeds;
  seeds.seedCounter = static_cast<int16_t>(1 + device() % 20000);
  seeds.discardCount = static_cast<int16_t>(1 + device() % 200);
  if (!platform::ReplaceFile(c.SeedFile(), &seeds, sizeof seeds)) {
    error = "cannot write " + c.SeedFile();
    return false;
  }
  return true;
}

}  // namespace

std::string ClassFolder::SeedFile() const { return root + "/" + kClassSeedFileName; }

std::string ClassFolder::Environment() const { return root + "/" + std::string(envfile::kMustUseName); }
std::string ClassFolder::PaceFile() const { return root + "/" + pace::kFileName; }

bool InitClass(const std::string& root, std::string& error) {
  std::error_code ec;
  if (fs::exists(root, ec) && !(fs::is_directory(root, ec) && fs::is_empty(root, ec))) {
    error = "папка занята / " + root + " exists and is not an empty folder";
    return false;
  }
  fs::create_directories(root, ec);
  const ClassFolder made{root};
  if (ec || mkdir(made.Students().c_str(), 0700) != 0 || mkdir(made.Exports().c_str(), 0700) != 0) {
    error = "папка класса не создана / cannot make the class folder " + root + ": " + (ec ? ec.message() : std::strerror(errno));
    return false;
  }
  return EnsureSeedFile(made, error) && Store::Open(root, true, error) != nullptr;
}

bool ApplyClassFiles(const ClassFolder& c, const std::string& studentFolder, std::string& error) {
  if (!Mirror(c.Environment(), studentFolder + "/" + std::string(envfile::kMustUseName), error) ||
      !Mirror(c.PaceFile(), studentFolder + "/" + pace::kFileName, error))
    return false;
  // A class folder that cannot take the seed file it lacks still plays: its
  // students' games then draw as games of their own.
  std::string ignored;
  EnsureSeedFile(c, ignored);
  return Mirror(c.SeedFile(), studentFolder + "/" + kClassSeedFileName, error);
}

bool NamePlayer(const std::string& studentFolder, const std::string& name, std::string& error) {
  return WriteIfChanged(studentFolder + "/" + classplayer::kFileName, name + "\n", error);
}

}  // namespace classroom
