// A class folder: its database, one data folder a student under students/,
// the files the instructor sets for the whole class (MUSTUSE.ENV, the pace)
// and a place for exports being written. Students reach none of it but
// through their own game.
#pragma once

#include <string>

#include "classroom/class_store.h"

namespace classroom {

struct ClassFolder {
  std::string root;  // absolute

  std::string Students() const { return root + "/students"; }
  std::string StudentFolder(const Student& s) const { return Students() + "/" + s.folder; }
  std::string Exports() const { return root + "/exports"; }
  // The environment every student's game must use, when the instructor has set one.
  std::string Environment() const;
  std::string PaceFile() const;
  // The class's seed file: one market for every student (data/rnd.h).
  std::string SeedFile() const;
};

// Makes a new class folder: the folder (new or empty), its database and subfolders.
bool InitClass(const std::string& root, std::string& error);

// The class's own files in a student's data folder, as the instructor set
// them in the class folder: MUSTUSE.ENV and the pace are copied in (and
// removed when the class has none), so that the game finds them where it
// always looks; so is the class's seed file, made with random counters the
// first time it is wanted (a class folder made before it existed gets one).
bool ApplyClassFiles(const ClassFolder& c, const std::string& studentFolder, std::string& error);

// Names the student's player in their data folder (the account's name), so
// that their game starts as that player without asking.
bool NamePlayer(const std::string& studentFolder, const std::string& name, std::string& error);

}  // namespace classroom
