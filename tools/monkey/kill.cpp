#include "tools/monkey/kill.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/monkey/folder.h"
#include "tools/monkey/keys.h"
#include "tools/monkey/workers.h"

namespace monkey {
namespace {

namespace fs = std::filesystem;

constexpr long kMonthAt = 0x215C;  // the month counter in a save: the next month to play
constexpr long kHistoriesAt = 25;  // the history arrays of a roster record
constexpr int kPlayers = 3;

// What the runs came to, summed over the workers.
struct Counts {
  long runs = 0, killed = 0, ended = 0, lost = 0, othersChanged = 0, outsideChanged = 0,
       leftovers = 0, records = 0, failedRestarts = 0;
  void Add(const Counts& c) {
    runs += c.runs, killed += c.killed, ended += c.ended, lost += c.lost;
    othersChanged += c.othersChanged, outsideChanged += c.outsideChanged;
    leftovers += c.leftovers, records += c.records, failedRestarts += c.failedRestarts;
  }
  bool Clean() const {
    return lost + othersChanged + outsideChanged + leftovers + records + failedRestarts == 0;
  }
};

struct Ended {
  int status = 0;
  double seconds = 0;
  bool timedOut = false;
};

// velmora-script in `dir` with the keys of `script`; SIGKILL after `killAfter`
// seconds when that is not negative.
Ended Launch(const KillOptions& o, const std::string& dir, const std::string& script,
             double killAfter) {
  const std::string keys = dir + ".keys";
  std::ofstream(keys, std::ios::binary) << script;
  const ScriptRun run =
      RunScript(o.tool, dir, keys, "", "", killAfter >= 0 ? killAfter : o.timeout);
  Ended out;
  out.status = run.status;
  out.seconds = run.seconds;
  out.timedOut = run.killed && killAfter < 0;
  unlink(keys.c_str());
  return out;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink())
      files[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      files[rel] = ReadFile(it->path().string());
    else
      files[rel] = "folder";
  }
  return files;
}

std::string RosterRecord(const std::string& roster, int slot) {
  const size_t at = static_cast<size_t>((slot - 1) * kPlayerRecordSize);
  return at + kPlayerRecordSize <= roster.size() ? roster.substr(at, kPlayerRecordSize) : "";
}

// Elements 1 to 7 of the six history arrays of a roster record: the courses
// finished (element 0 is the course in play).
std::string FinishedCourses(const std::string& record) {
  std::string out;
  for (int array = 0; array < 6 && record.size() == static_cast<size_t>(kPlayerRecordSize); ++array)
    out += record.substr(static_cast<size_t>(kHistoriesAt + 64 * array + 8), 56);
  return out;
}

int MonthOf(const std::string& save) {
  if (save.size() != static_cast<size_t>(kSaveSize)) return -1;
  int16_t m;
  std::memcpy(&m, save.data() + kMonthAt, sizeof m);
  return m;
}

// The value of "key": in the first line of a course record (a number, or a
// string without its quotes).
std::string HeaderField(const std::string& record, const std::string& key) {
  const std::string head = record.substr(0, record.find('\n'));
  const std::string tag = "\"" + key + "\":";
  size_t at = head.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  if (head[at] == '"') return head.substr(at + 1, head.find('"', at + 1) - at - 1);
  size_t end = at;
  while (end < head.size() && head[end] != ',' && head[end] != '}') ++end;
  return head.substr(at, end - at);
}

// The last months of the course records in play for a slot.
std::vector<int> RecordsInPlay(const std::string& data, int slot) {
  std::vector<int> lastMonths;
  for (const std::string& name : ListDir(data + "/courses")) {
    if (name.size() < 6 || name.compare(name.size() - 6, 6, ".jsonl") != 0) continue;
    const std::string record = ReadFile(data + "/courses/" + name);
    if (HeaderField(record, "status") != "playing" ||
        HeaderField(record, "slot") != std::to_string(slot))
      continue;
    lastMonths.push_back(std::atoi(HeaderField(record, "lastMonth").c_str()));
  }
  return lastMonths;
}

// Temporary files of interrupted writes in the folder and its courses/.
int Leftovers(const std::string& data) {
  int n = 0;
  for (const std::string& sub : {std::string(), std::string("/courses")})
    for (const std::string& name : ListDir(data + sub)) n += name.find(".tmp") != std::string::npos;
  return n;
}

// The keys that resume the game of the n-th of three players with saves.
void Resume(Script& s, int n) {
  s.Key("wait");
  s.Key("5");
  s.Key("Right");
  s.Key("Down");
  s.Key("Enter");
  ChoosePlayer(s, kPlayers, n);
}

// A folder of three players, each with a saved game of another environment
// and month, made by playing them.
bool MakeBase(const KillOptions& o, const std::string& data) {
  fs::create_directories(data);
  if (!CopyDir(o.data, data)) return false;
  const std::string month = "Home Enter Esc Esc Esc Esc \"!\" ";
  const std::string save = "Home Down Down Down Down Down Down Enter Enter";
  const char* const names[kPlayers] = {"АННА", "БОРИС", "ВЕРА"};
  for (int p = 0; p < kPlayers; ++p) {
    // Added, then a new game for the p-th player on the p-th environment.
    std::string keys = "wait 5 Enter \"" + std::string(names[p]) + "\" Enter Right Enter ";
    for (int d = 0; d < p; ++d) keys += "Down ";
    keys += p > 0 ? "Enter Enter " : "Enter ";
    for (int d = 0; d < p; ++d) keys += "Down ";
    keys += "Enter Enter Esc Esc Esc \"!\" ";
    for (int m = 0; m <= p; ++m) keys += month;
    const Ended e = Launch(o, data, keys + save, -1);
    if (!WIFEXITED(e.status) || WEXITSTATUS(e.status) != 0) return false;
  }
  const Roster r = ReadRoster(data);
  return r.Saved() == kPlayers;
}

// One run: resumes the game of one player, kills the program at a random
// instant, checks what is left, starts the game again and checks once more.
Counts KillRun(const KillOptions& o, const std::string& base, long seed) {
  Counts c;
  c.runs = 1;
  Rng rng(static_cast<uint64_t>(seed));
  const int slot = 1 + rng.Below(kPlayers);
  Script s(rng);
  Resume(s, slot - 1);
  // Play that goes on: month after month, or departments and their fields
  // (keys at random would soon give the course up).
  const int kind = rng.Below(100);
  const Style style = kind < 50 ? Style::Marathon : kind < 80 ? Style::Mixed : Style::Fields;
  const int keys = o.keys / 2 + rng.Below(o.keys);
  while (static_cast<int>(s.count()) < keys)
    PlayStep(s, rng, keys - static_cast<int>(s.count()), style, false);

  const std::string dir = MakeTempDir();
  const std::string data = dir + "/data", outside = dir + "/outside", measure = dir + "/measure";
  fs::copy(base, measure, fs::copy_options::recursive);
  fs::copy(base, data, fs::copy_options::recursive);
  // Links that a careless write would follow out of the folder.
  fs::create_directories(outside);
  std::ofstream(outside + "/rnd.rnd", std::ios::binary) << ReadFile(data + "/rnd.rnd");
  std::ofstream(outside + "/notes.txt") << "not the game's\n";
  fs::remove(data + "/rnd.rnd");
  fs::remove(data + "/velmora.lck");
  fs::create_symlink(outside + "/rnd.rnd", data + "/rnd.rnd");
  fs::create_symlink(outside + "/velmora.lck", data + "/velmora.lck");
  const auto outsideBefore = Snapshot(outside);
  const std::string rosterBefore = ReadFile(data + "/PLAYER.DAT");
  std::string savesBefore[kSlots];
  for (int k = 0; k < kSlots; ++k) savesBefore[k] = ReadFile(data + "/" + kSaveFiles[k]);
  const int monthBefore = MonthOf(savesBefore[slot - 1]);

  // How long the whole run takes; the kill comes at a random point of it.
  const double whole = Launch(o, measure, s.str(), -1).seconds;
  const double at = whole * 0.95 * rng.Below(10000) / 10000.0;
  const Ended e = Launch(o, data, s.str(), at);
  c.killed = WIFSIGNALED(e.status) && WTERMSIG(e.status) == SIGKILL;

  std::ostringstream bad;
  const std::string roster = ReadFile(data + "/PLAYER.DAT");
  if (roster.size() != static_cast<size_t>(kSlots * kPlayerRecordSize))
    bad << " PLAYER.DAT is " << roster.size() << " bytes;";
  for (int k = 1; k <= kSlots; ++k) {
    if (k == slot) continue;
    if (RosterRecord(roster, k) != RosterRecord(rosterBefore, k) ||
        ReadFile(data + "/" + kSaveFiles[k - 1]) != savesBefore[k - 1]) {
      ++c.othersChanged;
      bad << " player " << k << " changed;";
    }
  }
  if (Snapshot(outside) != outsideBefore) {
    ++c.outsideChanged;
    bad << " a file outside the folder changed;";
  }
  const std::string record = RosterRecord(roster, slot);
  const std::string save = ReadFile(data + "/" + kSaveFiles[slot - 1]);
  const int month = MonthOf(save);
  const std::vector<int> inPlay = RecordsInPlay(data, slot);
  // A course the keys ended (given up, over, bankrupt) is filed in the
  // history with "Нет"; its save may be left if the kill came right after.
  const bool filed = record.size() == static_cast<size_t>(kPlayerRecordSize) &&
                     record[kFlagOffset] == 'N' &&
                     FinishedCourses(record) != FinishedCourses(RosterRecord(rosterBefore, slot));
  bool resume = false;
  if (filed) {
    ++c.ended;
  } else if (month < 0) {
    {
      ++c.lost;
      bad << " the game is gone (flag '" << (record.empty() ? '?' : record[kFlagOffset])
          << "', save " << save.size() << " bytes);";
    }
  } else if (month < monthBefore) {
    ++c.lost;
    bad << " the game went back from month " << monthBefore << " to " << month << ";";
  } else if (inPlay.size() == 1 && month - 1 < inPlay[0] - 1) {
    ++c.lost;
    bad << " the save (month " << month - 1 << ") lost months its record has (" << inPlay[0]
        << ");";
  } else {
    resume = true;
  }

  if (resume) {
    // The next start: the game resumed and saved at once comes back whole.
    Script again(rng);
    Resume(again, slot - 1);
    again.Keys("Esc", 3);  // the notices of the first main screen, if any
    again.Key("Home");
    again.Keys("Down", 6);
    again.Key("Enter");
    again.Key("Enter");
    const Ended v = Launch(o, data, again.str(), -1);
    const std::vector<int> after = RecordsInPlay(data, slot);
    // A game killed in its last month, or bankrupt, ends its course as soon
    // as it is back: filed in the roster, its record closed.
    const bool endedNow = ReadRoster(data).flag[slot - 1] == 'N' && after.empty() &&
                          ReadFile(data + "/" + kSaveFiles[slot - 1]).empty();
    const bool back = MonthOf(ReadFile(data + "/" + kSaveFiles[slot - 1])) == month &&
                      ReadRoster(data).flag[slot - 1] == 'Y';
    const int code = WIFEXITED(v.status) ? WEXITSTATUS(v.status) : -WTERMSIG(v.status);
    if ((code != 0 && code != 3) || !(back || endedNow)) {
      ++c.failedRestarts;
      bad << " the game did not come back at month " << month << " (exit " << code << ");";
    }
    if (Leftovers(data) != 0) {
      ++c.leftovers;
      bad << " temporary files left after the next start;";
    }
    if (!endedNow && (after.size() != 1 || after[0] != month - 1)) {
      ++c.records;
      bad << " " << after.size() << " course records in play"
          << (after.empty() ? "" : ", the first at month " + std::to_string(after[0])) << ";";
    }
    if (Snapshot(outside) != outsideBefore && c.outsideChanged == 0) {
      ++c.outsideChanged;
      bad << " a file outside the folder changed at the next start;";
    }
  }
  if (o.verbose || !bad.str().empty()) {
    std::ostringstream line;
    line << "kill run " << seed << ": slot " << slot << ", killed at "
         << static_cast<int>(at * 1000) << " of " << static_cast<int>(whole * 1000) << " ms"
         << (c.killed ? "" : " (it had ended)") << ", month " << monthBefore - 1 << " -> "
         << month - 1 << ":" << (bad.str().empty() ? " fine" : bad.str());
    Report(line.str());
  }
  if (bad.str().empty()) {
    fs::remove_all(dir);
  } else {
    std::ofstream(dir + "/keys.txt") << s.str();
    Report("  kept in " + dir);
  }
  return c;
}

}  // namespace

bool RunKills(const KillOptions& o) {
  const std::string base = MakeTempDir();
  if (base.empty() || !MakeBase(o, base + "/data")) {
    Report("velmora-monkey: could not make the players' folder in " + base);
    return false;
  }
  std::vector<std::string> parts;
  const bool ok = ForkWorkers(
      o.jobs,
      [&](int w, std::string& result) {
        Counts sum;
        for (long r = w; r < o.runs; r += o.jobs) {
          try {
            sum.Add(KillRun(o, base + "/data", o.firstSeed + r));
          } catch (const std::exception& e) {
            Report("kill run " + std::to_string(o.firstSeed + r) + ": " + e.what());
            ++sum.runs;
            ++sum.failedRestarts;
          }
        }
        result.assign(reinterpret_cast<const char*>(&sum), sizeof sum);
        return true;
      },
      parts);
  Counts total;
  for (const std::string& part : parts) {
    Counts c;
    if (part.size() != sizeof c) continue;
    std::memcpy(&c, part.data(), sizeof c);
    total.Add(c);
  }
  fs::remove_all(base);
  std::printf(
      "kill runs %ld: %ld killed (the others had ended), %ld courses ended by the keys; "
      "games lost beyond the month in progress %ld, other players changed %ld, files outside "
      "the folder changed %ld, temporary files left after the next start %ld, course records "
      "wrong %ld, games not back at their month %ld\n",
      total.runs, total.killed, total.ended, total.lost, total.othersChanged, total.outsideChanged,
      total.leftovers, total.records, total.failedRestarts);
  return ok && total.runs == o.runs && total.Clean();
}

}  // namespace monkey
