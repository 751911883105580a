/*
 * Forks worker processes that answer through one pipe each, and runs an external tool with
 * redirected streams under a time limit. ForkWorkers starts its workers before it reads from any,
 * then drains and reaps them in start order, so results line up with worker numbers. RunScript
 * polls its child and ends it with SIGKILL at the limit.
 */
#include "tools/monkey/workers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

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
      // _exit skips destructors and stdio flushing, so buffers inherited from the parent are not
      // written twice.
      _exit(good && written ? 0 : 1);
    }
    // While the parent held this write end, the read loop below would never see end of file.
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
  // Reading comes before waitpid: a worker blocked on a full pipe could not exit until it is
  // drained.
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
  const pid_t pid = fork();
  if (pid == 0) {
    auto to = [](const std::string& file, int fd) {
      const int f = file.empty() ? open("/dev/null", O_WRONLY)
                                 : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(f, fd);
    };
    to(outFile, 1);
    to(errFile, 2);
    dup2(open("/dev/null", O_RDONLY), 0);
    execl(tool.c_str(), tool.c_str(), "--dir", dir.c_str(), scriptFile.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (;;) {
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waitpid(pid, &out.status, WNOHANG) == pid) break;
    if (out.seconds >= limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &out.status, 0);
      out.killed = true;
      break;
    }
    // Short naps, so that a kill lands close to the time asked for.
    const double left = limit - out.seconds;
    // With 0.0002 s left the nap is 200000 ns; with 0.0005 s or more it is 500000 ns.
    struct timespec ts = {0, left < 0.0005 ? static_cast<long>(left * 1e9) : 500000L};
    nanosleep(&ts, nullptr);
  }
  return out;
}

}  // namespace monkey
