/*
 * Runs work in child processes, either as a set of forked workers or as one program under a time
 * limit. ForkWorkers starts its children first and only then collects from them, one pipe each, in
 * order of number. RunScript starts a single program and polls it until it ends or its time is up.
 * The two share no state, and both reap the children they start.
 */
#include "tools/monkey/workers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include "platform/spawn.h"

namespace monkey {

bool ForkWorkers(int jobs, const std::function<bool(int worker, std::string& result)>& work,
                 std::vector<std::string>& results) {
  std::vector<pid_t> pids;
  std::vector<int> reads;
  bool ok = true;
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      ok = false;
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string result;
      const bool good = work(w, result);
      const bool written =
          write(fds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
      // _exit skips the flush of stdio buffers copied from the parent, whose pending text would
      // otherwise come out twice.
      _exit(good && written ? 0 : 1);
    }
    // Closed before the next fork, so that no later worker inherits this write end and the read
    // loop below sees the end of the pipe.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      ok = false;
      break;
    }
    pids.push_back(pid);
    reads.push_back(fds[0]);
  }
  results.assign(pids.size(), std::string());
  // Reading comes before waitpid: a worker whose result overfills its pipe blocks in write, so
  // waiting first could hang both.
  for (size_t w = 0; w < pids.size(); ++w) {
    char buf[4096];
    for (ssize_t n; (n = read(reads[w], buf, sizeof buf)) > 0;)
      results[w].append(buf, static_cast<size_t>(n));
    close(reads[w]);
    int status = 0;
    waitpid(pids[w], &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

ScriptRun RunScript(const std::string& tool, const std::string& dir, const std::string& scriptFile,
                    const std::string& outFile, const std::string& errFile, double limit) {
  ScriptRun out;
  const auto start = std::chrono::steady_clock::now();
  // The run stays in this process group, so that Ctrl+C stops it with the monkey.
  platform::SpawnRequest r;
  r.argv = {tool, "--dir", dir, scriptFile};
  r.ownGroup = false;
  auto to = [](const std::string& file) {
    return file.empty() ? -1 : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  };
  r.fds = {{0, -1}, {1, to(outFile)}, {2, to(errFile)}};
  const platform::Spawned spawned = platform::Spawn(r);
  for (const auto& [child, mine] : r.fds)
    if (mine >= 0) close(mine);
  const pid_t pid = spawned.pid;
  if (pid < 0) {
    out.status = 127 << 8;  // as a shell reports a program it could not start
    return out;
  }
  for (;;) {
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Looked at before the limit, so a run that has already ended is not marked killed.
    if (waitpid(pid, &out.status, WNOHANG) == pid) break;
    if (out.seconds >= limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &out.status, 0);
      out.killed = true;
      break;
    }
    // Short naps, so that a kill lands close to the time asked for.
    const double left = limit - out.seconds;
    // With 0.3 ms left the nap is 300000 ns, otherwise 0.5 ms.
    struct timespec ts = {0, left < 0.0005 ? static_cast<long>(left * 1e9) : 500000L};
    nanosleep(&ts, nullptr);
  }
  return out;
}

}  // namespace monkey
