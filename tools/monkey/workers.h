// Work shared among worker processes side by side (each run of the game is a
// process of its own anyway; a worker that dies takes only its share along).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace monkey {

// Runs work(w) for w = 0 .. jobs - 1, each in a process of its own. Each
// worker gives back its result (a few bytes) and whether it went well; the
// results come back in worker order ("" for a worker that died). True when
// every worker ended and said it went well.
bool ForkWorkers(int jobs, const std::function<bool(int worker, std::string& result)>& work,
                 std::vector<std::string>& results);

// How a run of velmora-script ended.
struct ScriptRun {
  int status = 0;       // its wait status
  double seconds = 0;   // from its start to the last look at it
  bool killed = false;  // SIGKILL at the limit
};

// Runs `tool` --dir DIR SCRIPT_FILE with no input, its output and errors in
// the files named ("" for none), and kills it once it has run `limit` seconds.
ScriptRun RunScript(const std::string& tool, const std::string& dir, const std::string& scriptFile,
                    const std::string& outFile, const std::string& errFile, double limit);

}  // namespace monkey
