// The login throttling's policy on a clock of its own: who is held, who
// waits, and that the owner is never locked out by failures from elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classroom/rate_limit.h"

namespace {

using classroom::LoginGuard;
using Verdict = LoginGuard::Verdict;
using namespace std::chrono_literals;

// One attempt: from an address for a name at a second of the test's clock,
// and how it ends when it goes ahead.
enum class Ends { Fails, Succeeds, Busy };
struct Step {
  std::string address, name;
  int second;
  Verdict want;
  Ends ends = Ends::Fails;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(LoginGuard, SlowsGuessingWithoutLockingTheOwnerOut) {
  auto fails = [](std::string a, std::string n, int s) { return Step{a, n, s, Verdict::Go, Ends::Fails}; };
  std::vector<Step> guarded;
  for (int i = 0; i < 5; ++i) guarded.push_back(fails("A", "anna", i));
  const std::vector<Case> cases = {
      {"a name's failures guard it from the address that failed, not from a new one",
       [&] {
         auto s = guarded;
         s.push_back({"A", "anna", 6, Verdict::NameHeld});
         s.push_back({"B", "anna", 6, Verdict::Go, Ends::Succeeds});  // the owner elsewhere
         s.push_back({"C", "anna", 7, Verdict::Wait});                // one new address per 5 s
         s.push_back({"C", "anna", 11, Verdict::Go});
         s.push_back({"A", "anna", 200, Verdict::NameHeld});  // the failures of A still count
         s.push_back({"A", "anna", 306, Verdict::Go});        // and then they are old
         return s;
       }()},
      {"an address the name logged in from gets in at once while guarded",
       [&] {
         std::vector<Step> s = {{"home", "anna", 0, Verdict::Go, Ends::Succeeds}};
         for (Step f : guarded) {
           ++f.second;
           s.push_back(f);
         }
         s.push_back({"C", "anna", 7, Verdict::Go});  // takes the new addresses' turn
         s.push_back({"home", "anna", 8, Verdict::Go, Ends::Succeeds});
         return s;
       }()},
      {"other names are not held",
       [&] {
         auto s = guarded;
         s.push_back({"A", "boris", 6, Verdict::Go, Ends::Succeeds});
         return s;
       }()},
      {"an address with 30 failures is held for every name, for five minutes",
       [&] {
         std::vector<Step> s;
         for (int i = 0; i < 30; ++i) s.push_back(fails("X", "guess" + std::to_string(i), 0));
         s.push_back({"X", "anna", 1, Verdict::AddressHeld});
         s.push_back({"Y", "anna", 1, Verdict::Go, Ends::Succeeds});
         s.push_back({"X", "anna", 301, Verdict::Go});
         return s;
       }()},
      {"a busy server's refusals count against the address, not the name",
       [&] {
         std::vector<Step> s;
         for (int i = 0; i < 30; ++i) s.push_back({"X", "anna", 0, Verdict::Go, Ends::Busy});
         s.push_back({"X", "anna", 1, Verdict::AddressHeld});
         s.push_back({"Y", "anna", 1, Verdict::Go, Ends::Succeeds});
         return s;
       }()},
      {"a success takes its attempt back",
       [&] {
         std::vector<Step> s;
         for (int i = 0; i < 4; ++i) s.push_back(fails("A", "anna", i));
         s.push_back({"A", "anna", 4, Verdict::Go, Ends::Succeeds});
         s.push_back(fails("A", "anna", 5));
         s.push_back({"A", "anna", 6, Verdict::NameHeld});
         return s;
       }()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LoginGuard guard;
    const auto start = LoginGuard::Clock::time_point{} + 1000h;
    for (size_t i = 0; i < k.steps.size(); ++i) {
      const Step& s = k.steps[i];
      const auto now = start + std::chrono::seconds(s.second);
      const Verdict got = guard.Begin(s.address, s.name, now);
      EXPECT_EQ(static_cast<int>(s.want), static_cast<int>(got)) << "step " << i << ": " << s.address << " " << s.name;
      if (got != Verdict::Go) continue;
      if (s.ends == Ends::Succeeds) guard.Succeeded(s.address, s.name, now);
      if (s.ends == Ends::Busy) guard.Busy(s.address, s.name);
    }
  }
}

}  // namespace
