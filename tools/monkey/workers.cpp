#include "tools/monkey/workers.h"

#include <sys/wait.h>
#include <unistd.h>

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
      _exit(good && written ? 0 : 1);
    }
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

}  // namespace monkey
