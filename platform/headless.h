// The headless back end: the page in memory, keys from a script, a virtual
// clock in which waits pass without sleeping, and the bells and diagnostics kept.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

// The keys of a script, in order (its snaps and waits left out).
std::vector<Key> ScriptKeys(std::string_view script);

class Headless : public Backend {
 public:
  Headless();
  // Appends script tokens: key names Up Down Left Right Home End Enter Esc Bksp Tab,
  // "quoted text" typed character by character (UTF-8, Cyrillic becomes CP866),
  // snap, attrs, wait N; '#' starts a comment. Returns false on a bad token
  // (the error is in LastError()).
  bool Script(std::string_view text);
  // Queues one key.
  void PushKey(Key key);
  const std::string& LastError() const { return error_; }

  void Present(const Page& page) override;
  bool ReadKey(Key& key, int64_t timeoutMs) override;
  int64_t NowMs() override;
  void Bell() override { ++bells_; }
  void Idle(int64_t ms) override { clockMs_ += ms; }
  bool ColourAvailable() override { return colour_; }
  void Diagnostic(std::string_view text) override { diagnostics_ += text; }

  void SetColourAvailable(bool c) { colour_ = c; }
  void SetClockMs(int64_t ms) { clockMs_ = ms; }
  int bells() const { return bells_; }
  const std::string& diagnostics() const { return diagnostics_; }
  void ClearCounters() { bells_ = 0; diagnostics_.clear(); }
  bool KeysLeft() const;
  // Where snap and attrs print (default: standard output).
  void SetOutput(std::function<void(std::string_view)> out) { out_ = std::move(out); }

 private:
  struct Token {
    enum Kind { kKey, kSnap, kAttrs, kWait } kind;
    Key key;
    int64_t waitMs;
  };
  void RunPrintTokens();
  std::deque<Token> tokens_;
  std::function<void(std::string_view)> out_;
  std::string error_;
  std::string diagnostics_;
  int64_t clockMs_ = 10 * 3600 * 1000LL;  // 10:00:00
  int bells_ = 0;
  bool colour_ = true;
};

// The page as 25 lines of 80 characters in UTF-8, each ending in '\n'.
std::string SnapText(const Page& page);
// The attribute bytes as 25 lines of 160 hex digits, each ending in '\n'.
std::string AttrText(const Page& page);
// The key a script name stands for (Up, Enter, ...); false if unknown.
bool KeyByName(std::string_view name, Key& key);

}  // namespace platform
