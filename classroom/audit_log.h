// The log of refused logins kept small under attack: the first refusal of a
// kind (who, address, event) in a minute is written at once, the same again
// in that minute only counted in memory and its count written by Flush, a
// few times a minute and in one go. Old lines go past a retention limit.
// Used on the database's writer thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>

#include "classroom/class_store.h"

namespace classroom {

constexpr int64_t kAuditKeepRows = 100000;
constexpr int kAuditKeepDays = 180;

class AuditLog {
 public:
  void Refused(Store& store, const std::string& who, const std::string& address, const std::string& event,
               std::time_t now);
  // Writes the counts not yet written and forgets minutes that are over.
  void Flush(Store& store, std::time_t now);

 private:
  struct Line {
    int64_t id = 0;  // its row (0: not written yet)
    int count = 0, written = 0;
    std::time_t minute = 0;
  };
  static void Write(Store& store, Line& line, const std::string& key);
  std::unordered_map<std::string, Line> lines_;
  std::time_t lastPrune_ = 0;
};

}  // namespace classroom
