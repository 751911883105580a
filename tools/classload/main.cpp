// velmora-classload: a class of simulated students against velmora-server --class.
// Makes a class folder with the server's own commands (init, add-student,
// set-instructor-password), starts the server on a free loopback port (or
// takes a running one), lets the students log in and play, and reports
// key-to-frame latency, the server's and its games' memory and CPU, and every
// failure. Several class sizes step up until the 99th percentile reaches the
// target or something fails. Loopback only, bounded in students and time; it
// stops what it started by its process id.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/spawn.h"
#include "tools/classload/students.h"

namespace fs = std::filesystem;
using classload::Clock;

namespace {

// Bounds both --students and --waiters. Sizes refuses a larger number in the list, so one run
// cannot start more students than this.
constexpr int kMaxStudents = 1000;
// Four hours, 14400 seconds: the highest --limit that Parse accepts.
constexpr long kMaxLimitSeconds = 4 * 3600;
// MakeClass starts this many threads whatever the class size, and a thread runs one server command
// at a time. With fewer students than threads, the spare ones find no index left and return at
// once.
constexpr int kSetupWorkers = 8;
// How long StartServer waits for the server's first line before it gives up.
constexpr auto kServerStart = std::chrono::seconds(20);
// The grace period between SIGTERM and SIGKILL in StopServer.
constexpr auto kServerStop = std::chrono::seconds(10);
// The pause between two memory samples. A peak that comes and goes within it is not seen by
// Sampler.
constexpr auto kSample = std::chrono::seconds(1);

// Goes to standard output for --help and to standard error after a wrong call. The defaults and
// ranges in it are plain text that repeats the initialisers of Options and the limits in Parse, so
// a change to either must be made here as well.
const char kUsage[] =
    "usage: velmora-classload [--students N[,N...]] [--months M] [--think MIN-MAX] [--stagger "
    "SECONDS]\n"
    "                         [--seed S] [--limit SECONDS] [--stuck SECONDS] [--dashboard "
    "SECONDS]\n"
    "                         [--target-ms MS] [--class DIR] [--keep] [--connect ADDR:PORT]\n"
    "                         [--server-pid PID] [--server PROGRAM] [--help]\n"
    "A class of simulated students plays velmora-server --class on this machine's loopback:\n"
    "each logs in with a one-time code (choosing a password), opens the game and plays M months\n"
    "through the main screen, looking at a department, a report or the summaries each month,\n"
    "with pauses between keys. Reports key-to-frame latency (median, p90, p99, max), memory and\n"
    "CPU of the server and its games, and failures (exit 1 when any).\n"
    "  --students N[,N...]  class sizes, up to 1000 (default 100); with several, each runs in a\n"
    "                       new class and the steps stop at the first with p99 >= --target-ms\n"
    "                       or a failure\n"
    "  --months M           months each student plays (default 12)\n"
    "  --think MIN-MAX      seconds between a page and the next key, at random (default 0.3-3)\n"
    "  --stagger SECONDS    students start at random within this (default: N/5, at least 1)\n"
    "  --seed S             the random pauses and choices (default 1)\n"
    "  --limit SECONDS      the longest a class plays before the rest count as failed (default "
    "1800)\n"
    "  --stuck SECONDS      the longest wait for the answer to a key (default 60)\n"
    "  --dashboard SECONDS  the instructor's table fetched this often, 0 for never (default 5)\n"
    "  --target-ms MS       the 99th percentile the steps stop at (default 100)\n"
    "  --class DIR          the class folder (made with init when it has no class yet; default a\n"
    "                       new temporary one per size, removed afterwards); students are named\n"
    "                       \"Ученик NNN\" and get new codes when already there\n"
    "  --keep               keep the temporary class folders and the server's log\n"
    "  --connect ADDR:PORT  a running velmora-server --class on 127.0.0.1/::1 serving --class DIR\n"
    "                       (no dashboard then: its password is the instructor's)\n"
    "  --server-pid PID     that server's process, for the memory and CPU figures\n"
    "  --server PROGRAM     velmora-server to run (default: the one beside this tool or the "
    "build's)\n"
    "  --idle SECONDS       the server's --idle (how long it keeps a connection waiting)\n"
    "  --waiters N          the first N students keep the login page open on its connection\n"
    "  --wait-at-login SECONDS  that long before they log in (default 40: past the idle time-out)\n"
    "  --export SECONDS     the instructor also exports the class as xlsx this often\n"
    "  --lock-db EVERY:FOR  class.db write-locked by this tool for FOR seconds every EVERY seconds;\n"
    "                       a student's page is fetched meanwhile and a wrong password tried\n"
    "  --course-files N     N copies of --course-record FILE in the first student's courses folder\n";

// The command line as Parse leaves it. The initial values are the defaults, and some of them mean
// "not given": an empty classDir asks for a temporary folder per size, an empty connect for a
// server of the tool's own, an empty server for DefaultServer.
struct Options {
  std::vector<int> sizes{100};
  int months = 12;
  double thinkMin = 0.3, thinkMax = 3.0;
  // Below zero means not given, and RunClass then derives it from the class size. Parse accepts
  // values from 0, so an explicit 0 (everyone at once) stays distinct from the default.
  double stagger = -1;
  uint64_t seed = 1;
  long limit = 1800, stuck = 60;
  double dashboard = 5;
  double targetMs = 100;
  std::string classDir, connect, server;
  // 0 means unknown. With --connect and no --server-pid, RunClass then skips the memory and CPU
  // figures.
  pid_t serverPid = 0;
  bool keep = false;
  // 0 leaves --idle off the server's command line, so the server's own default holds.
  long idle = 0;
  long waiters = 0;
  double waitAtLogin = 40, exportEvery = 0, lockEvery = 0, lockFor = 0;
  long courseFiles = 0;
  std::string courseRecord;
};

// Prints the reason followed by the usage text, and returns the exit code of a wrong call, so that
// a caller can report and return in one statement.
int Usage(const std::string& why) {
  std::fprintf(stderr, "velmora-classload: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// A port: digits alone, from 1 to 65535.
bool Port(const std::string& s, long& out) {
  // The digits are checked before ParseWhole is asked, so a sign or a space, as in "+80", is
  // refused whatever ParseWhole itself would take. `out` is written on success and left alone
  // otherwise.
  long long n;
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos ||
      !cli::ParseWhole(s, 1, 65535, n))
    return false;
  out = static_cast<long>(n);
  return true;
}

// Only this machine is a target: 127.0.0.0/8 or ::1.
bool ParseLoopback(const std::string& text, std::string& address, unsigned short& port) {
  // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8080"
  // gives host "[::1]" and port "8080". `address` and `port` are written once the whole text has
  // passed.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = text.substr(0, colon);
  // Takes the brackets off, so "[::1]" is compared and handed on as "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  long p;
  if (!Port(text.substr(colon + 1), p)) return false;
  // The prefix alone would let a host name such as "127.example" through, which could resolve to
  // another machine. Digits and dots with exactly three dots rule out names.
  const bool v4 = host.rfind("127.", 0) == 0 &&
                  host.find_first_not_of("0123456789.") == std::string::npos &&
                  std::count(host.begin(), host.end(), '.') == 3;
  if (!v4 && host != "::1") return false;
  address = host;
  port = static_cast<unsigned short>(p);
  return true;
}

// Two decimal numbers in one value, "A-B" or "A:B": A in [low, high], B from A
// (or `lowB`) to `highB`; the option is refused by name otherwise, `form`
// telling what it takes.
bool Pair(cli::Reader& args, char between, double low, double high, double lowB, double highB,
          bool fromFirst, const char* form, double& a, double& b) {
  // Splits at the first `between`. For "0.5-2" with '-', `a` becomes 0.5 and is then the lower
  // bound for `b`, so 2 passes while "3-1" is refused because 1 is below 3. The order matters: `a`
  // has to be parsed before it can serve as a bound. With `fromFirst` false the two ranges are
  // independent, as for --lock-db, where FOR may be longer than EVERY as far as this check goes.
  std::string v;
  if (!args.Value(v)) return false;
  const size_t at = v.find(between);
  if (at != std::string::npos && cli::ParseDecimal(v.substr(0, at), low, high, a) &&
      cli::ParseDecimal(v.substr(at + 1), fromFirst ? a : lowB, highB, b))
    return true;
  return args.Refuse(args.Arg() + " takes " + form + ", not \"" + v + "\"");
}

// Class sizes, N[,N...].
bool Sizes(const std::string& text, std::vector<int>& sizes) {
  // Drops the default of 100 first, so the given list replaces it. "50,100,200" gives three sizes
  // in the order written, which is the order main runs them in. An empty text yields no part and
  // is refused by the last line; a comma at the very end adds no part, so "50," is the single size
  // 50.
  sizes.clear();
  std::stringstream in(text);
  std::string part;
  long long n;
  while (std::getline(in, part, ',')) {
    if (!cli::ParseWhole(part, 1, kMaxStudents, n)) return false;
    sizes.push_back(static_cast<int>(n));
  }
  return !sizes.empty();
}

// 0: run; 1: --help shown; 2: a wrong call (said).
int Parse(int argc, char** argv, Options& o) {
  // Arguments are handled from left to right and the first wrong one ends the parse, so a mistake
  // before --help is reported and the help is not shown. The rules that involve two options are
  // checked after the loop, since options may come in either order.
  cli::Reader args(argc, argv, cli::Language::English);
  while (args.Next()) {
    std::string v;
    long n = 0;
    bool ok = true;
    if (args.Is("--help") || args.Is("-h")) {
      std::fputs(kUsage, stdout);
      return 1;
    } else if (args.Is("--keep")) {
      o.keep = true;
    } else if (args.Is("--students")) {
      ok = args.Value(v);
      // Refuse records the message and its result becomes `ok`; the common check at the foot of
      // the loop then prints it through Usage.
      if (ok && !Sizes(v, o.sizes))
        ok = args.Refuse("--students takes class sizes from 1 to " + std::to_string(kMaxStudents) +
                         " as N[,N...], not \"" + v + "\"");
    } else if (args.Is("--months")) {
      ok = args.Whole(o.months, 1, 60);
    } else if (args.Is("--think")) {
      ok = Pair(args, '-', 0, 600, 0, 600, true, "MIN-MAX, seconds from 0 to 600, MIN not above MAX",
                o.thinkMin, o.thinkMax);
    } else if (args.Is("--stagger")) {
      ok = args.Decimal(o.stagger, 0, 3600);
    } else if (args.Is("--seed")) {
      long long seed;
      ok = args.Whole(seed, 0, 999999999999LL);
      o.seed = static_cast<uint64_t>(seed);
    } else if (args.Is("--limit")) {
      ok = args.Whole(o.limit, 1, kMaxLimitSeconds);
    } else if (args.Is("--stuck")) {
      ok = args.Whole(o.stuck, 1, 3600);
    } else if (args.Is("--dashboard")) {
      ok = args.Decimal(o.dashboard, 0, 3600);
    } else if (args.Is("--target-ms")) {
      ok = args.Decimal(o.targetMs, 0.001, 1e6);
    } else if (args.Is("--connect")) {
      std::string address;
      unsigned short port;
      // The address and port parsed here are thrown away: the call is made to refuse a bad value
      // early. RunClass parses the same text again when it needs the parts.
      if ((ok = args.Value(o.connect)) && !ParseLoopback(o.connect, address, port))
        ok = args.Refuse(
            "--connect takes a loopback address, 127.x.x.x:PORT or [::1]:PORT, not " + o.connect);
    } else if (args.Is("--server-pid")) {
      ok = args.Whole(n, 1, 1 << 22);
      o.serverPid = static_cast<pid_t>(n);
    } else if (args.Is("--idle")) {
      ok = args.Whole(o.idle, 1, 3600);
    } else if (args.Is("--waiters")) {
      ok = args.Whole(o.waiters, 0, kMaxStudents);
    } else if (args.Is("--wait-at-login")) {
      ok = args.Decimal(o.waitAtLogin, 0, 3600);
    } else if (args.Is("--export")) {
      ok = args.Decimal(o.exportEvery, 0.1, 3600);
    } else if (args.Is("--lock-db")) {
      ok = Pair(args, ':', 0.1, 3600, 0.1, 600, false,
                "EVERY:FOR, seconds from 0.1 to 3600 and from 0.1 to 600", o.lockEvery, o.lockFor);
    } else if (args.Is("--course-files")) {
      ok = args.Whole(o.courseFiles, 0, 100000);
    } else if (args.Is("--class") || args.Is("--server") || args.Is("--course-record")) {
      // Three options that take a non-empty path share this branch; the reference picks the field
      // to fill.
      std::string& to = args.Is("--class") ? o.classDir : args.Is("--server") ? o.server : o.courseRecord;
      if ((ok = args.Value(to)) && to.empty())
        ok = args.Refuse("a wrong value for " + args.Arg() + ": ");
    } else {
      ok = args.Unknown();
    }
    if (!ok) return Usage(args.Error()), 2;
  }
  // The students need accounts, and MakeClass creates them in the folder, so the folder the
  // running server uses has to be known.
  if (!o.connect.empty() && o.classDir.empty())
    return Usage("--connect needs --class, the folder it serves"), 2;
  // MakeClass does not empty a folder that already has a class, so a second size in the same one
  // would run on top of the first size's students.
  if (o.sizes.size() > 1 && !o.classDir.empty())
    return Usage("several sizes need a new class each: no --class"), 2;
  // For a server the tool starts itself, the pid comes from StartServer, and a given one would
  // have no use.
  if (o.serverPid && o.connect.empty()) return Usage("--server-pid goes with --connect"), 2;
  if (o.courseFiles > 0 && o.courseRecord.empty()) return Usage("--course-files needs --course-record"), 2;
  return 0;
}

// --- processes ---------------------------------------------------------------

struct Output {
  // The exit status, or 128 when a signal ended the command. It stays -1 when the command could
  // not be started, so testing for 0 covers these cases together.
  int status = -1;
  std::string text;  // standard output and error together
};

// Runs a command to its end with `input` on its standard input.
Output RunCommand(const std::vector<std::string>& args, const std::string& input) {
  // Feeds the input, collects the output up to end of file, then reaps the child, in that order.
  // It is called from several threads at once by MakeClass, so it keeps its state in locals and
  // waits for its own child's pid.
  Output out;
  int in[2], res[2];
  // Close-on-exec matters because other threads spawn commands at the same time. A sibling that
  // inherited the write end of `res` would hold it open, and the read loop below would wait for
  // that sibling's end too.
  if (pipe2(in, O_CLOEXEC) != 0) return out;
  if (pipe2(res, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return out;
  }
  platform::SpawnRequest r;
  r.argv = args;
  r.fds = {{0, in[0]}, {1, res[1]}, {2, res[1]}};
  r.ownGroup = false;  // an interrupt of this tool reaches it too
  const platform::Spawned child = platform::Spawn(r);
  // The child's ends are closed here right after the spawn. While this process still held res[1],
  // the read loop would not see end of file after the child exits.
  close(in[0]);
  close(res[1]);
  // The whole input is written before any output is read, so it must be short enough to fit in a
  // pipe; the one input in use is a password line. A failed write is passed over, since the
  // command's exit status then tells how it went. main ignores SIGPIPE, so a child that exits
  // early does not end the tool here.
  if (child.pid >= 0 && !input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  // Closing the write end gives the command end of file on its standard input, also when there was
  // no input at all.
  close(in[1]);
  char buf[4096];
  ssize_t n;
  // Output is drained before waitpid. A command that fills the pipe would block in its write and
  // not exit if it were waited for first.
  while (child.pid >= 0 && (n = read(res[0], buf, sizeof buf)) > 0)
    out.text.append(buf, static_cast<size_t>(n));
  close(res[0]);
  if (child.pid < 0) {
    // The reason for the failed spawn takes the place of output, so callers can print `text` in
    // either case.
    out.text = child.error;
    return out;
  }
  int status;
  if (waitpid(child.pid, &status, 0) == child.pid)
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return out;
}

// The last line without its line ending: "one\ntwo\n" gives "two". MakeClass takes the one-time
// code this way from what add-student or reset-code printed, so the code must be the last thing
// there. Empty text gives an empty string.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

// Indexes start at 0 and names at 1: 0 gives "Ученик 001" and 999 gives "Ученик 1000", as %03d
// pads but does not cut. The same index gives the same name in each run, which lets MakeClass find
// the students again in a folder used before.
std::string StudentName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Ученик %03d", i + 1);
  return name;
}

// Twelve random bytes written as 24 hexadecimal digits after "load-", 29 characters in all. The
// low half of a byte comes first, so 0x3a is written "a3".
std::string RandomPassword() {
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  unsigned char bytes[12] = {};
  urandom.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string s = "load-";
  for (unsigned char b : bytes) s += "0123456789abcdef"[b & 15], s += "0123456789abcdef"[b >> 4];
  return s;
}

// The class folder with `count` students and their one-time codes.
bool MakeClass(const std::string& server, const std::string& dir, int count,
               const std::string& instructorPassword, std::vector<classload::Account>& accounts,
               std::string& error) {
  // An existing class.db means the folder is already a class, and init is skipped. This is what
  // lets --class point at a folder from an earlier run or at the one a connected server uses.
  std::error_code ec;
  if (!fs::exists(fs::path(dir) / "class.db", ec)) {
    const Output init = RunCommand({server, "init", dir}, "");
    if (init.status != 0) {
      error = "velmora-server init: " + init.text;
      return false;
    }
  }
  // The password is empty with --connect, and the instructor's own password is then left as it is.
  // Otherwise it travels on standard input, which keeps it out of the command's arguments, where
  // process listings would show it.
  if (!instructorPassword.empty()) {
    const Output set =
        RunCommand({server, "set-instructor-password", dir}, instructorPassword + "\n");
    if (set.status != 0) {
      error = "velmora-server set-instructor-password: " + set.text;
      return false;
    }
  }
  // Sized before the threads start. A worker writes just the elements whose index it drew, so the
  // vector needs no lock as long as nothing resizes it.
  accounts.assign(static_cast<size_t>(count), {});
  std::atomic<int> next{0};
  std::mutex failedMutex;
  std::string failed;
  auto work = [&] {
    // The atomic increment hands an index to one worker and no other. A worker that fails returns
    // and the rest carry on with the remaining names, so after an error some students exist and
    // others do not.
    for (int i; (i = next++) < count;) {
      const std::string name = StudentName(i);
      Output o = RunCommand({server, "add-student", dir, name}, "");
      // An add that fails is taken to mean that the student is there already, and a new code is
      // asked for. When the cause was another one, reset-code is expected to fail as well, and it
      // is its output that goes into the error.
      if (o.status != 0) o = RunCommand({server, "reset-code", dir, name}, "");
      if (o.status != 0) {
        std::lock_guard<std::mutex> lock(failedMutex);
        failed = "velmora-server add-student/reset-code " + name + ": " + o.text;
        return;
      }
      accounts[static_cast<size_t>(i)] = {name, LastLine(o.text)};
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kSetupWorkers; ++w) workers.emplace_back(work);
  // The joins come before `failed` and `accounts` are read, so neither needs the lock from here
  // on. If several workers failed, the last message stored is the one reported.
  for (auto& w : workers) w.join();
  error = failed;
  return failed.empty();
}

// The server under load. With --connect the pid is the one given by --server-pid, or 0, and `port`
// stays unset because the port goes straight into the play options.
struct Server {
  pid_t pid = -1;
  unsigned short port = 0;
};

// The server this tool started: stopped (it hangs its games up) when the tool
// is interrupted, so that nothing it started outlives it.
volatile sig_atomic_t g_server = 0;

// Makes just calls that are allowed in a signal handler. Restoring the default action and raising
// the signal again lets the tool end by that signal, so whoever started it sees an interrupt and
// not a normal exit.
void OnInterrupt(int sig) {
  if (g_server > 0) kill(static_cast<pid_t>(g_server), SIGTERM);
  signal(sig, SIG_DFL);
  raise(sig);
}

// velmora-server --class DIR on a free loopback port; its log goes to `log`.
bool StartServer(const std::string& program, const std::string& dir, long idle, const std::string& log,
                 Server& s, std::string& error) {
  // The server's standard output comes back through a pipe, because that is where it names its
  // port, while its standard error goes to the log file.
  int out[2];
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (logFd < 0 || pipe2(out, O_CLOEXEC) != 0) {
    error = "cannot make the server's log " + log;
    if (logFd >= 0) close(logFd);
    return false;
  }
  platform::SpawnRequest r;
  // Port 0 lets the system choose a free port, so several runs on one machine do not collide.
  r.argv = {program, "--class", dir, "--listen", "127.0.0.1:0"};
  if (idle > 0) r.argv.insert(r.argv.end(), {"--idle", std::to_string(idle)});
  r.fds = {{0, -1}, {1, out[1]}, {2, logFd}};
  r.ownGroup = false;
  const platform::Spawned child = platform::Spawn(r);
  s.pid = child.pid;
  // With this end closed here, a server that exits during its start gives end of file, and the
  // loop below stops at once without using up the deadline.
  close(out[1]);
  close(logFd);
  if (child.pid < 0) {
    close(out[0]);
    error = child.error;
    return false;
  }
  // Its first line names the address: ... http://127.0.0.1:PORT/ ...
  std::string line;
  const auto until = Clock::now() + kServerStart;
  while (line.find('\n') == std::string::npos && Clock::now() < until) {
    // The poll wakes at least every 200 ms, so the deadline is checked even if the server prints
    // nothing. Reading one byte at a time stops exactly at the end of the line.
    struct pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    line += c;
  }
  close(out[0]);
  const size_t at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    error = "the server did not start: " + line + " (its log: " + log + ")";
    return false;
  }
  s.port = static_cast<unsigned short>(std::strtoul(line.c_str() + at + 10, nullptr, 10));
  // From here an interrupt passes SIGTERM on to the server.
  g_server = s.pid;
  return s.port != 0;
}

// A file of /proc (its size reads as 0: it is read to its end); "" when gone.
std::string ReadText(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text, size_t{1} << 20, platform::ReadFrom::Named);
  return text;
}

// The children of every thread of the process (the server starts games on
// its worker threads).
std::vector<pid_t> Children(pid_t pid) {
  // For a process that is gone the directory cannot be opened, `ec` is set and the list is empty.
  // The list is a snapshot: a child may end, or a new one start, right after it is read.
  std::vector<pid_t> kids;
  std::error_code ec;
  for (fs::directory_iterator t("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && t != end;
       t.increment(ec)) {
    std::istringstream in(ReadText(t->path().string() + "/children"));
    for (pid_t p; in >> p;) kids.push_back(p);
  }
  return kids;
}

// SIGTERM (the games are hung up and save), then SIGKILL to what is left, by pid.
void StopServer(const Server& s) {
  // The games are listed while the server is still alive. Once it has exited, its children belong
  // to another parent and could not be found through its pid.
  const std::vector<pid_t> games = Children(s.pid);
  // Cleared before the server is reaped, since afterwards its pid may be given to another process,
  // and an interrupt would then signal that one.
  g_server = 0;
  kill(s.pid, SIGTERM);
  const auto until = Clock::now() + kServerStop;
  int status;
  while (Clock::now() < until) {
    // The normal way out: the server ended by itself within the grace period, and no SIGKILL is
    // sent to anything.
    if (waitpid(s.pid, &status, WNOHANG) == s.pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t g : games) kill(g, SIGKILL);
  kill(s.pid, SIGKILL);
  waitpid(s.pid, &status, 0);
}

// --- what the machine says ----------------------------------------------------

// The kilobytes on the line of /proc's `path` that starts with `key` (0: none).
long KbField(const std::string& path, const char* key) {
  // Lines look like "VmRSS:    51200 kB": strtol skips the blanks after the key and stops before
  // the unit, giving 51200. A missing file reads as empty text and so gives 0 too, which makes a
  // process that has just ended add nothing to a sum.
  std::istringstream in(ReadText(path));
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
  return 0;
}

// Used with "status" for VmRSS and with "smaps_rollup" for Pss. RSS counts a shared page in full
// in each process that maps it, while PSS divides it among them, so sums over many games can
// differ widely between the two.
long StatusKb(pid_t pid, const char* file, const char* key) {
  return KbField("/proc/" + std::to_string(pid) + "/" + file, key);
}

long MemAvailableKb() { return KbField("/proc/meminfo", "MemAvailable:"); }

// utime+stime and cutime+cstime of a process, in clock ticks.
bool CpuTicks(pid_t pid, long long& own, long long& children) {
  // The command name in the stat line stands in parentheses and may itself hold blanks or
  // parentheses. Searching for the last ')' finds its real end, and field 3 starts two characters
  // later. A process that is gone gives empty text and the result false.
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  std::vector<std::string> f;
  while (in >> field && f.size() < 15) f.push_back(field);
  if (f.size() < 15) return false;  // fields 3.. of the stat line; utime is the 14th
  // f[0] is field 3, so field n is f[n-3]: utime (14) is f[11], stime f[12], cutime f[13] and
  // cstime f[14]. The child times cover children that have ended and been waited for, not those
  // still running.
  own = std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());
  children = std::atoll(f[13].c_str()) + std::atoll(f[14].c_str());
  return true;
}

// The averages over 1, 5 and 15 minutes. Report prints them from before and after the play, which
// shows whether the machine was busy with something else.
std::string LoadAverage() {
  std::string s = ReadText("/proc/loadavg");
  std::istringstream in(s);
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Each peak is kept by itself, and they may come from different samples. With server 100 and games
// 300 in one sample, then 150 and 200 in the next, the peaks are 150 and 300 but totalKb is 400,
// not 450. That is why the total has a field of its own.
struct Memory {
  long serverKb = 0, gamesKb = 0, totalKb = 0, pssKb = 0;  // peaks
  long availableDropKb = 0;
  size_t games = 0;
};

// Samples the server and its games every second until stopped.
class Sampler {
 public:
  // The machine's available memory is read before the play begins, as the level that later samples
  // are compared with. With a pid of 0 no thread starts and Stop returns zeros.
  explicit Sampler(pid_t pid) : pid_(pid), availableAtStart_(MemAvailableKb()) {
    if (pid_ > 0) thread_ = std::thread([this] { Loop(); });
  }
  ~Sampler() { Stop(); }
  // May be called twice, as the destructor calls it again after RunClass did; the second time
  // there is no thread left to join. `m_` is read after the join and so needs no lock.
  Memory Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    // The join waits for a sample in progress to be finished, so no sampling goes on after Stop
    // returns.
    if (thread_.joinable()) thread_.join();
    return m_;
  }

 private:
  void Loop() {
    for (;;) {
      // The sample comes before the wait, so even a play shorter than a second is measured once.
      const long server = StatusKb(pid_, "status", "VmRSS:");
      long games = 0, pss = StatusKb(pid_, "smaps_rollup", "Pss:");
      const std::vector<pid_t> kids = Children(pid_);
      for (pid_t k : kids) {
        games += StatusKb(k, "status", "VmRSS:");
        pss += StatusKb(k, "smaps_rollup", "Pss:");
      }
      m_.serverKb = std::max(m_.serverKb, server);
      m_.gamesKb = std::max(m_.gamesKb, games);
      m_.totalKb = std::max(m_.totalKb, server + games);
      m_.pssKb = std::max(m_.pssKb, pss);
      m_.games = std::max(m_.games, kids.size());
      // Stays at 0 when memory grew instead, because the peak starts from 0.
      m_.availableDropKb = std::max(m_.availableDropKb, availableAtStart_ - MemAvailableKb());
      std::unique_lock<std::mutex> lock(mutex_);
      // Waiting on the condition variable, not sleeping, lets Stop end the pause at once. The
      // predicate also covers a stop requested while a sample was being taken, when nobody was
      // waiting for the notification.
      if (wake_.wait_for(lock, kSample, [this] { return stop_; })) return;
    }
  }

  pid_t pid_;
  long availableAtStart_;
  Memory m_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// --- the report ---------------------------------------------------------------

double Percentile(std::vector<double> v, double p) {
  // The nearest-rank method: the value at position ceil(p * n) of the sorted list, counted from 1,
  // with no interpolation. With 4 values p = 0.5 gives the 2nd. With 10 values p = 0.99 gives
  // ceil(9.9) = 10, the largest, so a p99 from fewer than 100 values is simply the maximum. The
  // vector is taken by value because sorting must not disturb the caller's. An empty list gives 0.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, at == 0 ? 0 : at - 1)];
}

// The number in parentheses at the end is how many values there were, which tells how much weight
// the percentiles can bear.
std::string Spread(const std::vector<double>& v) {
  if (v.empty()) return "none";
  char s[160];
  std::snprintf(s, sizeof s, "median %.2f, p90 %.2f, p99 %.2f, max %.2f ms (%zu)",
                Percentile(v, 0.5), Percentile(v, 0.9), Percentile(v, 0.99), Percentile(v, 1.0),
                v.size());
  return s;
}

// Seconds of processor time, with `wall` the elapsed time they are set against.
struct Cpu {
  double server = 0, games = 0, client = 0, wall = 0;
};

// What main needs from one class size for its table and for deciding whether to go on to the next.
struct Outcome {
  int students = 0;
  double p50 = 0, p99 = 0;
  int failures = 0;
};

Outcome Report(const Options& o, int students, const classload::Results& r, const Memory& m,
               const Cpu& c, const std::string& loadBefore, const std::string& loadAfter,
               bool measured) {
  // Month keys and other keys are recorded apart, and joined here for the overall line. The p50
  // and p99 returned to main come from this joined list, so --target-ms is judged on both kinds
  // together.
  std::vector<double> all = r.keyMs;
  all.insert(all.end(), r.monthMs.begin(), r.monthMs.end());
  std::printf("\n== %d students, %d months, pauses %.2f-%.2f s, seed %llu ==\n", students, o.months,
              o.thinkMin, o.thinkMax, static_cast<unsigned long long>(o.seed));
  std::printf(
      "finished %d of %d; months played %d; keys %ld (%ld answered without a page change)\n",
      r.finished, students, r.monthsPlayed, r.keys, r.keysWithoutPage);
  std::printf("key to frame, every key:  %s\n", Spread(all).c_str());
  std::printf("  the month's Enter:      %s\n", Spread(r.monthMs).c_str());
  std::printf("  the other keys:         %s\n", Spread(r.keyMs).c_str());
  std::printf("login (code, new password): %s; asked again when busy: %d\n",
              Spread(r.loginMs).c_str(), r.loginRetries);
  std::printf("game socket to first page:  %s\n", Spread(r.startMs).c_str());
  // The optional lines appear when there is something to tell. Here failures count as well, so a
  // table that was fetched without success still shows, as "none".
  if (!r.dashboardMs.empty() || r.dashboardFailures)
    std::printf("dashboard class table:      %s\n", Spread(r.dashboardMs).c_str());
  if (!r.exportMs.empty()) std::printf("xlsx export:                %s\n", Spread(r.exportMs).c_str());
  if (r.waited) std::printf("students who waited at the login form: %d\n", r.waited);
  if (r.locks || r.lockFailures) {
    std::printf("class.db locked %d times (%d locks failed)\n", r.locks, r.lockFailures);
    std::printf("  a page while locked:    %s\n", Spread(r.lockedPageMs).c_str());
    std::printf("  a key while locked:     %s\n", Spread(r.lockedKeyMs).c_str());
  }
  // Without a process to look at, `m` and the server's and games' times are zeros, and printing
  // them would look like a measurement.
  if (measured) {
    std::printf(
        "memory (peaks): server %.1f MiB RSS; games %.1f MiB RSS in all (%zu at most, %.2f MiB "
        "each); "
        "server and games %.1f MiB RSS, %.1f MiB PSS; the machine's available memory (everything "
        "on it) fell by %.1f MiB at most\n",
        m.serverKb / 1024.0, m.gamesKb / 1024.0, m.games,
        m.games ? m.gamesKb / 1024.0 / static_cast<double>(m.games) : 0.0, m.totalKb / 1024.0,
        m.pssKb / 1024.0, m.availableDropKb / 1024.0);
    // Cores are processor seconds per elapsed second: 120 s of CPU over 60 s is 2.00 cores. The
    // divisor is at least 1, so a very short play does not divide by nearly nothing.
    std::printf(
        "CPU over %.0f s: server %.1f s (%.2f cores), games %.1f s (%.2f cores), this client %.1f "
        "s\n",
        c.wall, c.server, c.server / std::max(1.0, c.wall), c.games,
        c.games / std::max(1.0, c.wall), c.client);
  }
  std::printf(
      "failures: %d (refused %d, sockets lost %d, games ended %d, stuck %d, lost track %d, out of "
      "time %d, "
      "dashboard %d)\n",
      r.Failures(), r.refused, r.socketsLost, r.gamesEnded, r.stuck, r.lostTrack, r.timedOut,
      r.dashboardFailures);
  for (const auto& e : r.examples) std::printf("  %s\n", e.c_str());
  std::printf("load average before %s, after %s\n", loadBefore.c_str(), loadAfter.c_str());
  // Flushed so that the report appears in its place when standard output is a file or a pipe and
  // the server messages or errors go elsewhere.
  std::fflush(stdout);
  return {students, Percentile(all, 0.5), Percentile(all, 0.99), r.Failures()};
}

// User and system time of this process with its threads, since its start. Child processes are not
// in it, so the server's work does not count as the client's; RunClass takes the difference of two
// calls.
double ClientCpuSeconds() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Looks beside the tool, then in the build tree: for a tool in /b/tools/classload the second path
// becomes /b/server/velmora-server. If neither can be executed, or the tool's own path cannot be
// read, the path set at build time is used.
std::string DefaultServer() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  for (const fs::path& p :
       {self.parent_path() / "velmora-server", self.parent_path() / "../../server/velmora-server"})
    if (!ec && access(p.c_str(), X_OK) == 0) return p.lexically_normal().string();
  return VELMORA_DEFAULT_SERVER;
}

// A student with many courses behind them: `n` copies of one record in the
// first student's courses folder.
bool SeedCourses(const std::string& classDir, long n, const std::string& record, std::string& error) {
  // Must run after MakeClass, whose init expects to make the class itself. The folders are created
  // as needed.
  const fs::path courses = fs::path(classDir) / "students" / "s1" / "courses";
  std::error_code ec;
  fs::create_directories(courses, ec);
  // The first copy that fails sets `ec` and ends the loop, and its message is the one reported.
  // Existing files are overwritten, so a class folder can be seeded again.
  for (long i = 0; i < n && !ec; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "seeded-%05ld.jsonl", i);
    fs::copy_file(record, courses / name, fs::copy_options::overwrite_existing, ec);
  }
  if (ec) error = "cannot put the course records into " + courses.string() + ": " + ec.message();
  return !ec;
}

// One class of `students`: made, served, played, measured, stopped.
bool RunClass(const Options& o, int students, Outcome& outcome) {
  // Returns false when the class could not be made or served, which ends the tool. Failures of
  // students during the play are not that: they are counted in `outcome` and the result is true.
  std::string work, classDir = o.classDir, error;
  // The class goes into a subfolder, which leaves the temporary folder itself free for the
  // server's log beside it.
  if (classDir.empty()) {
    char tmpl[] = "/tmp/velmora-classload-XXXXXX";
    if (!mkdtemp(tmpl))
      return std::fprintf(stderr, "velmora-classload: no temporary folder\n"), false;
    work = tmpl;
    classDir = work + "/class";
  }
  // Decides who owns the server. If the tool does, it sets a password, starts the server and stops
  // it; with --connect it does none of these, though it still adds students or renews their codes
  // in the folder.
  const bool own = o.connect.empty();
  const std::string program = o.server.empty() ? DefaultServer() : o.server;
  const std::string password = own ? RandomPassword() : "";
  std::vector<classload::Account> accounts;
  std::printf("making the class of %d in %s ...\n", students, classDir.c_str());
  std::fflush(stdout);
  if (!MakeClass(program, classDir, students, password, accounts, error)) {
    std::fprintf(stderr, "velmora-classload: %s\n", error.c_str());
    return false;
  }
  if (o.courseFiles > 0 && !SeedCourses(classDir, o.courseFiles, o.courseRecord, error)) {
    std::fprintf(stderr, "velmora-classload: %s\n", error.c_str());
    return false;
  }
  classload::PlayOptions p;
  p.waiters = static_cast<int>(o.waiters);
  p.waitAtLogin = o.waitAtLogin;
  p.exportEvery = o.exportEvery;
  p.lockEvery = o.lockEvery;
  p.lockFor = o.lockFor;
  p.database = classDir + "/class.db";
  p.months = o.months;
  p.thinkMin = o.thinkMin;
  p.thinkMax = o.thinkMax;
  // One fifth of a second per student: 100 students arrive over 20 s, while 3 would give 0.6 s,
  // raised to 1.
  p.stagger = o.stagger >= 0 ? o.stagger : std::max(1.0, students / 5.0);
  p.seed = o.seed;
  p.limit = std::chrono::seconds(o.limit);
  p.stuck = std::chrono::seconds(o.stuck);
  // The dashboard needs the instructor's password, which is known here only for the tool's own
  // server; 0 turns the fetching off.
  p.dashboardEvery = own ? o.dashboard : 0;
  p.instructorPassword = password;
  Server server;
  const std::string log = (work.empty() ? fs::temp_directory_path().string() +
                                              "/velmora-classload-" + std::to_string(getpid())
                                        : work) +
                          "/server.log";
  if (own) {
    if (!StartServer(program, classDir, o.idle, log, server, error)) {
      std::fprintf(stderr, "velmora-classload: %s\n", error.c_str());
      return false;
    }
    p.port = server.port;
  } else {
    // The result is not tested, because Parse has already accepted this same text.
    ParseLoopback(o.connect, p.address, p.port);
    server.pid = o.serverPid;
  }
  std::printf("playing on %s:%u (server pid %d) ...\n", p.address.c_str(), p.port,
              static_cast<int>(server.pid));
  std::fflush(stdout);
  const std::string loadBefore = LoadAverage();
  long long ownStart = 0, kidsStart = 0, ownEnd = 0, kidsEnd = 0;
  // The starting ticks are subtracted later, since a server that is already running has used time
  // before the play. If the stat file cannot be read, the measuring is left out and the play goes
  // on.
  const bool measured = server.pid > 0 && CpuTicks(server.pid, ownStart, kidsStart);
  const double clientStart = ClientCpuSeconds();
  const auto t0 = Clock::now();
  classload::Results r;
  Memory m;
  {
    // Sampling covers the play alone, not the making of the class before it or the stopping of the
    // server after it.
    Sampler sampler(measured ? server.pid : 0);
    r = classload::Play(p, accounts);
    m = sampler.Stop();
  }
  Cpu c;
  c.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  c.client = ClientCpuSeconds() - clientStart;
  // Read while the server is still running: after StopServer its entry in /proc is gone, and so
  // are those of its games.
  if (measured && CpuTicks(server.pid, ownEnd, kidsEnd)) {
    // Games that ended were reaped by the server (its children's time); the
    // ones still running count what they used so far.
    long long live = 0;
    for (pid_t g : Children(server.pid)) {
      long long gOwn, gKids;
      if (CpuTicks(g, gOwn, gKids)) live += gOwn;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Ticks become seconds. At 100 ticks a second, ended games with 500 ticks since the start and
    // running ones with 250 make 7.5 s.
    c.server = static_cast<double>(ownEnd - ownStart) / tick;
    c.games = static_cast<double>(kidsEnd - kidsStart + live) / tick;
  }
  const std::string loadAfter = LoadAverage();
  // A server reached through --connect is left running.
  if (own) StopServer(server);
  outcome = Report(o, students, r, m, c, loadBefore, loadAfter, measured);
  if (!work.empty()) {
    if (o.keep) {
      std::printf("kept: %s (the server's log: %s)\n", work.c_str(), log.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(work, ec);
    }
  } else if (own && !o.keep) {
    unlink(log.c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Parse returns 1 after --help, which is a success for the shell; 2 goes out as it is.
  if (int rc = Parse(argc, argv, o)) return rc == 1 ? 0 : rc;
  // With SIGPIPE ignored, writing to a pipe or socket whose other end has closed returns an error
  // to the caller and does not end the tool. It is set before the first child or thread is
  // started.
  signal(SIGPIPE, SIG_IGN);
  // Installed before the first class is made; until a server runs, g_server is 0 and the handler
  // just ends the tool.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, OnInterrupt);
  std::vector<Outcome> outcomes;
  bool failed = false;
  for (int size : o.sizes) {
    Outcome out;
    if (!RunClass(o, size, out)) return 1;
    outcomes.push_back(out);
    // Decides the exit code. Reaching the target ends the steps as well but is not a failure, so a
    // run that stops for latency alone still exits with 0.
    if (out.failures > 0) failed = true;
    if (out.failures > 0 || out.p99 >= o.targetMs) break;
  }
  // With one size the report already says it all, so the table is for several.
  if (o.sizes.size() > 1) {
    std::printf("\nstudents  median ms  p99 ms  failures\n");
    // 0 stands for no size that passed, which cannot be mistaken for a real one because sizes
    // start at 1. The loop above stops at the first size that misses, so among the outcomes just
    // the last can be one that did not pass.
    int largest = 0;
    for (const auto& out : outcomes) {
      std::printf("%8d  %9.2f  %6.2f  %8d\n", out.students, out.p50, out.p99, out.failures);
      if (out.failures == 0 && out.p99 < o.targetMs) largest = out.students;
    }
    if (largest)
      std::printf("the largest class served with p99 < %.0f ms and no failure: %d students%s\n",
                  o.targetMs, largest,
                  largest == o.sizes.back() ? " (the largest size tried)" : "");
    else
      std::printf("no size tried was served with p99 < %.0f ms and no failure\n", o.targetMs);
  }
  return failed ? 1 : 0;
}
