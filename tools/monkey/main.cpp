// velmora-monkey: plays the game with seeded random keys through velmora-script
// and reports every run that crashes, hangs, trips a sanitizer, exits with an
// unexpected code or leaves the game's files damaged.
//
//   velmora-monkey --tool VELMORA_SCRIPT --data DIR [--seeds FIRST-LAST] [--jobs N]
//                  [--timeout SECONDS] [--keys N] [--print SEED]
//                  [--resave-last] [--replay FILE...] [--kill RUNS]
//
// One seed is a chain of program runs in one fresh copy of DIR: the first run
// adds a player and starts a new game; later runs read PLAYER.DAT and pick a
// roster action that fits it (add, remove, history, new game on one of the
// environments, load a saved game). In the game the keys lean towards real
// play: commands and departments of the main menu, digits, Enter and Esc,
// month after month, saves. --print writes a seed's scripts (as the files of
// the folder then make them) to standard output; --replay runs script files,
// in order in one fresh folder, as one chain; with --resave-last the last one
// loads a saved game and saves it at once, and the save files must not change.
//
// --kill RUNS plays resumed games instead and ends each run with SIGKILL at a
// random instant (tools/monkey/kill.h).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tools/monkey/folder.h"
#include "tools/monkey/keys.h"
#include "tools/monkey/kill.h"
#include "tools/monkey/workers.h"

using namespace monkey;

namespace {

struct Options {
  std::string tool, data;
  long first = 1, last = 100;
  int jobs = 1;
  double timeout = 5;
  int keys = 600;
  bool verbose = false;
  bool resaveLast = false;  // --replay: the last script loads a game and saves it at once
  long print = -1;
  long kill = 0;  // --kill RUNS
  std::vector<std::string> replay;
};

// Problems with the files left by a run; empty when all is well.
std::string CheckFolder(const std::string& dir, const std::set<std::string>& shipped,
                        const bool* removedSave) {
  std::ostringstream bad;
  std::set<std::string> allowed = shipped;
  allowed.insert("PLAYER.DAT");
  allowed.insert("velmora.lck");
  for (const char* s : kSaveFiles) allowed.insert(s);
  allowed.insert("courses");
  for (const std::string& n : ListDir(dir))
    if (!allowed.count(n)) bad << " stray file " << n << ";";
  // Course records and their reports, and nothing half written.
  for (const std::string& n : ListDir(dir + "/courses")) {
    const bool record = n.size() > 6 && n.compare(n.size() - 6, 6, ".jsonl") == 0;
    const bool report = n.size() > 5 && n.compare(n.size() - 5, 5, ".html") == 0;
    if (!record && !report) bad << " stray file courses/" << n << ";";
    if (record && ReadFile(dir + "/courses/" + n).rfind("{\"type\":\"course\"", 0) != 0)
      bad << " courses/" << n << " is not a course record;";
  }
  long size = FileSize(dir + "/PLAYER.DAT");
  if (size >= 0) {
    if (size != kSlots * kPlayerRecordSize) bad << " PLAYER.DAT is " << size << " bytes;";
    std::string bytes = ReadFile(dir + "/PLAYER.DAT");
    for (int s = 0; s < kSlots; ++s) {
      size_t at = static_cast<size_t>(s * kPlayerRecordSize + kFlagOffset);
      if (at >= bytes.size()) break;
      char f = bytes[at];
      if (f != ' ' && f != 'N' && f != 'Y') bad << " slot " << s + 1 << " flag " << int(f) << ";";
    }
  }
  Roster roster = ReadRoster(dir);
  for (int slot = 0; slot < kSlots; ++slot) {
    const char* s = kSaveFiles[slot];
    long n = FileSize(dir + "/" + s);
    if (n >= 0 && n != kSaveSize) bad << " " << s << " is " << n << " bytes;";
    // The game keeps the flag and the file in step: 'Y' exactly when the file is there.
    if ((n >= 0) != (roster.flag[slot] == 'Y') && !(n < 0 && removedSave[slot]))
      bad << " slot " << slot + 1 << " flag '" << roster.flag[slot] << "' with"
          << (n >= 0 ? "" : "out") << " " << s << ";";
  }
  long seeds = FileSize(dir + "/rnd.rnd");
  if (seeds != 4) bad << " rnd.rnd is " << seeds << " bytes;";
  return bad.str();
}

// ---- running ----

struct Outcome {
  std::string problem;  // empty: fine
  int code = 0;
  double seconds = 0;
};

// Files taken away between runs, as a player or an instructor might.
struct Tampering {
  bool removedSave[kSlots] = {};
  bool setupMissing = false;
  std::string note;  // what was taken away before the run, for --print
};

// Now and then removes a save file, environment files or setup.dat.
void Tamper(Rng& rng, const std::string& dir, Tampering& t) {
  int r = rng.Below(100);
  if (r < 6) {
    int slot = rng.Below(kSlots);
    if (unlink((dir + "/" + kSaveFiles[slot]).c_str()) == 0) {
      t.removedSave[slot] = true;
      t.note += std::string(" (removed ") + kSaveFiles[slot] + " before)";
    }
  } else if (r < 9) {
    for (const std::string& n : ListDir(dir))
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".ENV") == 0 && rng.Chance(60))
        if (unlink((dir + "/" + n).c_str()) == 0) t.note += " (removed " + n + " before)";
  } else if (r < 10) {
    t.setupMissing = unlink((dir + "/setup.dat").c_str()) == 0;
    if (t.setupMissing) t.note += " (removed setup.dat before)";
  }
}

Outcome RunOnce(const Options& o, const std::string& dir, const std::string& script,
                const std::set<std::string>& shipped, const Tampering& t = {}) {
  Outcome out;
  std::string scriptPath = dir + ".script", outPath = dir + ".out", errPath = dir + ".err";
  {
    std::ofstream f(scriptPath, std::ios::binary);
    f << script;
  }
  const ScriptRun run = RunScript(o.tool, dir, scriptPath, outPath, errPath, o.timeout);
  const int status = run.status;
  const bool timedOut = run.killed;
  out.seconds = run.seconds;
  std::string err = ReadFile(errPath);
  std::ostringstream p;
  if (timedOut)
    p << " hang (over " << o.timeout << " s);";
  else if (WIFSIGNALED(status))
    p << " signal " << WTERMSIG(status) << ";";
  else {
    out.code = WEXITSTATUS(status);
    // Without setup.dat the game must stop with 1 at once; otherwise 0 or 3.
    if (t.setupMissing ? out.code != 1 : out.code != 0 && out.code != 3)
      p << " exit code " << out.code << ";";
  }
  if (err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos)
    p << " sanitizer: " << err.substr(0, 2000) << ";";
  // A figure that lost its value shows as nan or inf on a page.
  std::string pages = ReadFile(outPath);
  for (const char* word : {"nan", "inf", "NaN", "INF"})
    if (pages.find(word) != std::string::npos) p << " page shows " << word << ";";
  p << CheckFolder(dir, shipped, t.removedSave);
  out.problem = p.str();
  return out;
}

// Runs one seed's chain; returns false when a run showed a problem.
bool RunSeed(const Options& o, long seed, const std::set<std::string>& shipped, bool printOnly,
             long* runCount = nullptr) {
  Rng rng(static_cast<uint64_t>(seed));
  std::string dir = MakeTempDir();
  if (dir.empty() || !CopyDir(o.data, dir)) {
    Report("seed " + std::to_string(seed) + ": cannot make a folder");
    return false;
  }
  int runs = 2 + rng.Below(rng.Chance(20) ? 12 : 4);
  Tampering tampering;
  bool ok = true;
  for (int i = 0; i < runs && ok; ++i) {
    if (i > 0) Tamper(rng, dir, tampering);
    const Roster roster = ReadRoster(dir);
    std::string script, saved, savePath;
    if (i > 0 && roster.Saved() > 0 && rng.Chance(10)) {
      // Load a saved game and save it again at once: the file must come back unchanged.
      const int n = rng.Below(roster.Saved());
      int slot = -1;
      for (int seen = -1; seen < n;)
        if (roster.flag[++slot] == 'Y') ++seen;
      savePath = dir + "/" + kSaveFiles[slot];
      saved = ReadFile(savePath);
      Script s(rng);
      s.Key("wait");
      s.Key("5");
      s.Key("Right");
      s.Key("Down");
      s.Key("Enter");
      ChoosePlayer(s, roster.Saved(), n);
      s.Key("Home");
      s.Keys("Down", 6);
      s.Key("Enter");
      s.Key("Enter");
      script = s.str();
    } else {
      script = MakeScript(rng, roster, o.keys / 2 + rng.Below(o.keys), i == 0);
    }
    Outcome out = RunOnce(o, dir, script, shipped, tampering);
    if (!savePath.empty() && !saved.empty() && out.code == 0 && FileSize(savePath) >= 0 &&
        ReadFile(savePath) != saved)
      out.problem += " a game loaded and saved again came back changed;";
    if (tampering.setupMissing) {  // put it back for the next run
      std::ofstream(dir + "/setup.dat", std::ios::binary) << ReadFile(o.data + "/setup.dat");
      tampering.setupMissing = false;
    }
    for (int slot = 0; slot < kSlots; ++slot)
      if (ReadRoster(dir).flag[slot] != 'Y') tampering.removedSave[slot] = false;
    if (runCount) ++*runCount;
    if (o.verbose) {
      std::ostringstream v;
      v << "seed " << seed << " run " << i + 1 << " exit " << out.code << " " << out.seconds
        << " s";
      Report(v.str());
    }
    if (printOnly) {
      Report("# run " + std::to_string(i + 1) + " exit " + std::to_string(out.code) +
             tampering.note);
      Report(script);
    }
    tampering.note.clear();
    if (!out.problem.empty()) {
      std::ostringstream r;
      r << "seed " << seed << " run " << i + 1 << ":" << out.problem;
      Report(r.str());
      std::string keep = "/tmp/velmora-monkey-seed" + std::to_string(seed) + "-run" +
                         std::to_string(i + 1) + ".script";
      std::ofstream(keep) << script;
      ok = false;
    }
  }
  unlink((dir + ".script").c_str());
  unlink((dir + ".out").c_str());
  unlink((dir + ".err").c_str());
  RemoveDir(dir);
  return ok;
}

bool Replay(const Options& o, const std::set<std::string>& shipped) {
  std::string dir = MakeTempDir();
  if (dir.empty() || !CopyDir(o.data, dir)) return false;
  bool ok = true;
  for (const std::string& file : o.replay) {
    const bool resave = o.resaveLast && &file == &o.replay.back();
    std::string before[kSlots];
    for (int slot = 0; slot < kSlots && resave; ++slot)
      before[slot] = ReadFile(dir + "/" + kSaveFiles[slot]);
    Outcome out = RunOnce(o, dir, ReadFile(file), shipped);
    for (int slot = 0; slot < kSlots && resave && out.code == 0; ++slot) {
      const std::string path = dir + "/" + kSaveFiles[slot];
      if (!before[slot].empty() && FileSize(path) >= 0 && ReadFile(path) != before[slot])
        out.problem += std::string(" ") + kSaveFiles[slot] + " loaded and saved came back changed;";
    }
    if (!out.problem.empty()) {
      Report(file + ":" + out.problem);
      ok = false;
    }
  }
  unlink((dir + ".script").c_str());
  unlink((dir + ".out").c_str());
  unlink((dir + ".err").c_str());
  RemoveDir(dir);
  return ok;
}

int Usage(std::FILE* to = stderr) {
  std::fputs(
      "usage: velmora-monkey --tool VELMORA_SCRIPT --data DIR [--seeds FIRST-LAST] [--jobs N]\n"
      "                      [--timeout SECONDS] [--keys N] [--print SEED]\n"
      "                      [--resave-last] [--replay FILE...]\n"
      "                      [--kill RUNS]   (resumed games killed at random instants;\n"
      "                                       --seeds FIRST numbers the runs)\n",
      to);
  return to == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  constexpr long kSeeds = 2147483647;
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    std::string v;
    bool ok = true;
    if (args.Is("--tool")) {
      ok = args.Value(o.tool);
    } else if (args.Is("--data")) {
      ok = args.Value(o.data);
    } else if (args.Is("--seeds")) {  // FIRST or FIRST-LAST
      long long first = 0, last = 0;
      ok = args.Value(v);
      const size_t dash = v.find('-');
      if (ok && (!cli::ParseWhole(v.substr(0, dash), 0, kSeeds, first) ||
                 (dash != std::string::npos &&
                  !cli::ParseWhole(v.substr(dash + 1), 0, kSeeds, last))))
        ok = args.Refuse("--seeds takes FIRST or FIRST-LAST, whole numbers from 0, not \"" + v +
                         "\"");
      o.first = static_cast<long>(first);
      o.last = dash == std::string::npos ? o.first : static_cast<long>(last);
    } else if (args.Is("--jobs")) {
      ok = args.Whole(o.jobs, 0, 1024);
      o.jobs = std::max(1, o.jobs);
    } else if (args.Is("--timeout")) {
      ok = args.Decimal(o.timeout, 0, 86400);
    } else if (args.Is("--keys")) {
      ok = args.Whole(o.keys, 0, 10000000);
      o.keys = std::max(10, o.keys);
    } else if (args.Is("--verbose")) {
      o.verbose = true;
    } else if (args.Is("--resave-last")) {
      o.resaveLast = true;
    } else if (args.Is("--print")) {
      ok = args.Whole(o.print, 0, kSeeds);
    } else if (args.Is("--kill")) {
      ok = args.Whole(o.kill, 0, 1000000);
    } else if (args.Is("--replay")) {
      while (args.Index() < argc && argv[args.Index()][0] != '-') {
        args.Next();
        o.replay.push_back(args.Arg());
      }
    } else if (args.Is("--help") || args.Is("-h")) {
      return Usage(stdout);
    } else {
      ok = args.Unknown();
    }
    if (!ok) {
      std::fprintf(stderr, "velmora-monkey: %s\n", args.Error().c_str());
      return Usage();
    }
  }
  if (o.tool.empty() || o.data.empty()) return Usage();
  std::vector<std::string> shippedList = ListDir(o.data);
  std::set<std::string> shipped(shippedList.begin(), shippedList.end());

  if (o.print >= 0) return RunSeed(o, o.print, shipped, true) ? 0 : 1;
  if (o.kill > 0) {
    KillOptions k;
    k.tool = o.tool;
    k.data = o.data;
    k.runs = o.kill;
    k.firstSeed = o.first;
    k.jobs = o.jobs;
    k.keys = o.keys;
    k.timeout = o.timeout;
    k.verbose = o.verbose;
    return RunKills(k) ? 0 : 1;
  }
  if (!o.replay.empty()) return Replay(o, shipped) ? 0 : 1;

  // Workers share the seeds by remainder; each reports its failures and
  // gives back the number of its runs.
  std::vector<std::string> counts;
  const bool ok = ForkWorkers(
      o.jobs,
      [&](int w, std::string& result) {
        long bad = 0, runs = 0;
        for (long seed = o.first + w; seed <= o.last; seed += o.jobs)
          if (!RunSeed(o, seed, shipped, false, &runs)) ++bad;
        result = std::to_string(runs);
        return bad == 0;
      },
      counts);
  long total = 0;
  for (const std::string& c : counts) total += std::atol(c.c_str());
  std::printf("seeds %ld-%ld, %ld runs: %s\n", o.first, o.last, total,
              ok ? "all clean" : "problems found");
  return ok ? 0 : 1;
}
