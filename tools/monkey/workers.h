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

}  // namespace monkey
