// ptybench: runs a program under a pseudo-terminal of 80x25, types a script of
// keys into it and prints, for its start and for every key, the bytes the
// program sent back and when (first and last byte, or an awaited text),
// as medians over several runs.
//
//   ptybench [--dir DIR | --copy DIR] [--runs N] [--quiet MS] [--timeout SECONDS]
//            [--env NAME=VALUE]... [--until TEXT] [--keys SCRIPT | --script FILE]
//            [--raw FILE] -- COMMAND [ARG...]
//
// --dir runs the program in DIR; --copy in a fresh temporary copy of DIR's
// files for every run (removed afterwards), so that each run starts alike.
// A step ends when nothing more came for --quiet milliseconds (200), or, when
// an `until` names a text, once that text has come (and the output is quiet
// again). Script tokens, separated by blanks (# starts a comment):
//   Up Down Left Right Home End Enter Esc Tab Bksp   that key
//   "text"          the text typed in one write (UTF-8), e.g. "!" or "5"
//   until "TEXT"    the step before (the start, if none) ends at this text
//   idle MS         MS milliseconds without a key: what the program sends
// --until TEXT is `until` for the start; with no keys ptybench then stops the
// program as soon as the text has come, so that a whole-process timer times
// the start alone. Exit code 0; 1 when a step timed out or the program could
// not be run; 2 for a wrong call.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/files.h"
#include "tools/ptybench/pty_program.h"

namespace {

struct Step {
  std::string name;
  std::string keys;
  ptybench::Until until;
};

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "ptybench: %s\nusage: ptybench [--dir DIR | --copy DIR] [--runs N] [--quiet MS] "
               "[--timeout SECONDS] [--env NAME=VALUE]... [--until TEXT] [--keys SCRIPT | "
               "--script FILE] [--raw FILE] -- COMMAND [ARG...]\n",
               why.c_str());
  return 2;
}

// The steps of a script after the start step; false with a message.
bool ParseScript(const std::string& text, const ptybench::Until& base, std::vector<Step>& steps,
                 std::string& error) {
  size_t i = 0;
  auto quoted = [&](std::string& out) {
    const size_t end = text.find('"', i + 1);
    if (end == std::string::npos) return false;
    out = text.substr(i + 1, end - i - 1);
    i = end + 1;
    return true;
  };
  bool expectUntil = false, expectIdle = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '"') {
      std::string s;
      if (!quoted(s)) {
        error = "unterminated string";
        return false;
      }
      if (expectUntil) {
        steps.back().until.text = s;
        expectUntil = false;
      } else {
        steps.push_back({"\"" + s + "\"", s, base});
      }
      continue;
    }
    const size_t end = text.find_first_of(" \t\r\n#\"", i);
    const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end;
    if (expectUntil) {
      error = "until takes a quoted text";
      return false;
    }
    if (expectIdle) {
      long long ms = 0;
      if (!cli::ParseWhole(word, 1, 600000, ms)) {
        error = "idle takes milliseconds, not '" + word + "'";
        return false;
      }
      steps.back().name += " " + word;
      steps.back().until.forMs = static_cast<int>(ms);
      expectIdle = false;
      continue;
    }
    std::string bytes;
    if (word == "until") {
      expectUntil = true;
    } else if (word == "idle") {
      steps.push_back({"idle", "", base});
      expectIdle = true;
    } else if (ptybench::KeyBytes(word, bytes)) {
      steps.push_back({word, bytes, base});
    } else {
      error = "unknown token '" + word + "'";
      return false;
    }
  }
  if (expectUntil || expectIdle) {
    error = "the script ends in the middle of a token";
    return false;
  }
  return true;
}

namespace fs = std::filesystem;

// A new temporary folder with a copy of the files of `from`; empty on failure.
std::string FreshCopy(const std::string& from) {
  const fs::path tmp = fs::temp_directory_path() / "ptybench-XXXXXX";
  std::string name = tmp.string();
  if (mkdtemp(name.data()) == nullptr) return "";
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file()) continue;
    // Each copy is checked: a later one that works would clear the error.
    fs::copy_file(e.path(), fs::path(name) / e.path().filename(), ec);
    if (ec) break;
  }
  if (ec) {
    fs::remove_all(name, ec);
    return "";
  }
  return name;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The name padded to `width` characters on the screen (UTF-8 counted by letters).
std::string Padded(const std::string& name, size_t width) {
  size_t letters = 0;
  for (unsigned char c : name) letters += (c & 0xC0) != 0x80;
  return letters >= width ? name : name + std::string(width - letters, ' ');
}

std::string Ms(double v) {
  if (v < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  ptybench::Launch launch;
  ptybench::Until base;
  int runs = 1;
  std::string script, rawFile, startText, copyFrom;
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    if (args.Is("--")) break;
    if (args.Is("--help") || args.Is("-h")) {
      std::printf(
          "ptybench: a program under a pseudo-terminal, its bytes and times per key.\n"
          "usage: ptybench [--dir DIR | --copy DIR] [--runs N] [--quiet MS] [--timeout SECONDS]\n"
          "                [--env NAME=VALUE]... [--until TEXT] [--keys SCRIPT | --script "
          "FILE]\n"
          "                [--raw FILE] -- COMMAND [ARG...]\n"
          "script tokens: Up Down Left Right Home End Enter Esc Tab Bksp, \"text\",\n"
          "               until \"TEXT\", idle MS\n");
      return 0;
    }
    std::string v;
    int seconds = 0;
    if (args.Is("--dir")) {
      if (!args.Value(launch.dir)) return Usage(args.Error());
    } else if (args.Is("--copy")) {
      if (!args.Value(copyFrom)) return Usage(args.Error());
    } else if (args.Is("--runs")) {
      if (!args.Whole(runs, 1, 1000)) return Usage(args.Error());
    } else if (args.Is("--quiet")) {
      if (!args.Whole(base.quietMs, 1, 60000)) return Usage(args.Error());
    } else if (args.Is("--timeout")) {
      if (!args.Whole(seconds, 1, 600)) return Usage(args.Error());
      base.timeoutMs = seconds * 1000;
    } else if (!args.Is("--env") && !args.Is("--until") && !args.Is("--keys") &&
               !args.Is("--script") && !args.Is("--raw")) {
      args.Unknown();
      return Usage(args.Error());
    } else if (!args.Value(v)) {
      return Usage(args.Error());
    } else if (args.Is("--env")) {
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return Usage("--env takes NAME=VALUE");
      launch.env.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (args.Is("--until")) {
      startText = v;
    } else if (args.Is("--keys")) {
      script += v + "\n";
    } else if (args.Is("--script")) {
      std::string text;
      if (platform::ReadWholeFile(v, text, size_t{1} << 24, platform::ReadFrom::Named) !=
          platform::ReadOutcome::Read)
        return Usage("cannot read " + v);
      script += text + "\n";
    } else if (args.Is("--raw")) {
      rawFile = v;
    }
  }
  for (int i = args.Index(); i < argc; ++i) launch.argv.emplace_back(argv[i]);
  if (launch.argv.empty()) return Usage("no command after --");
  // The program runs in another folder: a path to it must not depend on ours.
  if (launch.argv[0].find('/') != std::string::npos)
    launch.argv[0] = fs::absolute(launch.argv[0]).string();

  std::vector<Step> steps = {{"start", "", base}};
  steps[0].until.text = startText;
  std::string error;
  if (!ParseScript(script, base, steps, error)) return Usage(error);
  // With nothing to type, the start ends at its text: the program is stopped there.
  if (steps.size() == 1 && !startText.empty()) steps[0].until.drain = false;

  std::vector<std::vector<ptybench::Output>> results(steps.size());
  bool failed = false;
  std::string raw;
  for (int run = 0; run < runs; ++run) {
    if (!copyFrom.empty() && (launch.dir = FreshCopy(copyFrom)).empty()) {
      std::fprintf(stderr, "ptybench: cannot copy %s\n", copyFrom.c_str());
      return 1;
    }
    ptybench::PtyProgram program;
    const double started = ptybench::NowMs();
    if (!program.Start(launch, error)) {
      std::fprintf(stderr, "ptybench: %s\n", error.c_str());
      return 1;
    }
    raw.clear();
    for (size_t k = 0; k < steps.size(); ++k) {
      const double at = k == 0 ? started : ptybench::NowMs();
      if (!steps[k].keys.empty()) program.Send(steps[k].keys);
      ptybench::Output out = program.Read(at, steps[k].until);
      failed |= out.timedOut;
      raw += "\n=== " + steps[k].name + " ===\n" + out.bytes;
      results[k].push_back(std::move(out));
    }
    const int status = program.Stop();
    if (results[0].back().exited && results[0].back().bytes.empty()) {
      std::fprintf(stderr, "ptybench: %s ended without a byte (wait status %d)\n",
                   launch.argv[0].c_str(), status);
      return 1;
    }
    std::error_code ec;
    if (!copyFrom.empty()) fs::remove_all(launch.dir, ec);
  }
  if (!rawFile.empty()) std::ofstream(rawFile, std::ios::binary) << raw;

  std::printf("# %s: %d run%s, medians; ms from the start of the step\n", launch.argv[0].c_str(),
              runs, runs == 1 ? "" : "s");
  std::printf("%-16s %8s %9s %9s %9s %19s  %s\n", "step", "bytes", "first", "last", "text",
              "min..max", "notes");
  for (size_t k = 0; k < steps.size(); ++k) {
    std::vector<double> bytes, first, last, text, main;
    int timeouts = 0, exits = 0;
    for (const ptybench::Output& o : results[k]) {
      bytes.push_back(static_cast<double>(o.bytes.size()));
      if (o.firstMs >= 0) first.push_back(o.firstMs);
      if (o.lastMs >= 0) last.push_back(o.lastMs);
      if (o.textMs >= 0) text.push_back(o.textMs);
      const double m = !steps[k].until.text.empty() ? o.textMs : o.lastMs;
      if (m >= 0) main.push_back(m);
      timeouts += o.timedOut;
      exits += o.exited;
    }
    std::string range = "-";
    if (!main.empty())
      range = Ms(*std::min_element(main.begin(), main.end())) + ".." +
              Ms(*std::max_element(main.begin(), main.end()));
    std::string notes;
    if (timeouts) notes += "timed out " + std::to_string(timeouts) + "x ";
    if (exits) notes += "program ended " + std::to_string(exits) + "x";
    std::printf("%s %8.0f %9s %9s %9s %19s  %s\n", Padded(steps[k].name, 16).c_str(), Median(bytes),
                Ms(Median(first)).c_str(), Ms(Median(last)).c_str(), Ms(Median(text)).c_str(),
                range.c_str(), notes.c_str());
  }
  return failed ? 1 : 0;
}
