/*
 * The back end that plays a script instead of a keyboard. Script turns text into tokens on one
 * queue, and ReadKey takes them from the front as the program asks for keys: key tokens are handed
 * over, snap and attrs print the page, and wait tokens move the virtual clock. A token therefore
 * takes effect only once the program has dealt with the ones before it. Script may be called again
 * to add more, and nothing here sleeps.
 */
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp866.h"
#include "platform/key_decoder.h"
#include "platform/stop_signals.h"

namespace platform {

Headless::Headless() {
  out_ = [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); };
}

// Names match exactly, case included. On failure `key` is left untouched.
bool KeyByName(std::string_view name, Key& key) {
  struct Named {
    const char* name;
    Key key;
  };
  static const Named kNames[] = {
      {"Up", {scan::kUp, 0}},       {"Down", {scan::kDown, 0}},
      {"Left", {scan::kLeft, 0}},   {"Right", {scan::kRight, 0}},
      {"Home", {scan::kHome, 0}},   {"End", {scan::kEnd, 0}},
      {"Enter", {scan::kEnter, 13}}, {"Esc", {scan::kEsc, 27}},
      {"Bksp", {scan::kBackspace, 8}}, {"Tab", {scan::kTab, 9}},
  };
  for (const auto& n : kNames) {
    if (name == n.name) {
      key = n.key;
      return true;
    }
  }
  return false;
}

std::vector<Key> ScriptKeys(std::string_view script) {
  Headless h;
  h.Script(script);
  std::vector<Key> keys;
  Key k;
  // A negative time-out passes over waits of any length, so the exception is the normal end of
  // this loop.
  try {
    while (h.ReadKey(k, -1)) keys.push_back(k);
  } catch (const ScriptExhausted&) {
  }
  return keys;
}

bool Headless::Script(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Set by the word wait and kept across rounds, so blanks, line ends and comments may stand
  // before its number.
  bool expectWait = false;
  while (i < n) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '#') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (text[i] == '"') {
      // There are no escapes inside quotes: the next quote character ends the string.
      size_t j = i + 1;
      while (j < n && text[j] != '"') ++j;
      if (j >= n) {
        error_ = "unterminated string";
        return false;
      }
      if (expectWait) {
        error_ = "wait needs a number of seconds";
        return false;
      }
      for (char c : cp866::FromUtf8(text.substr(i + 1, j - i - 1)))
        tokens_.push_back({Token::kKey, KeyForChar(static_cast<uint8_t>(c)), 0});
      i = j + 1;
      continue;
    }
    // A quote does not end a word, so Up"x" is one unknown token.
    size_t j = i;
    while (j < n && !isBlank(text[j]) && text[j] != '#') ++j;
    std::string_view word = text.substr(i, j - i);
    i = j;
    if (expectWait) {
      char* end = nullptr;
      std::string w(word);
      double secs = std::strtod(w.c_str(), &end);
      if (end == w.c_str() || *end != '\0' || secs < 0 || secs > 1e6) {
        error_ = "wait needs a number of seconds, not '" + w + "'";
        return false;
      }
      // Seconds become whole milliseconds: 1.5 gives 1500. The upper limit checked above keeps the
      // product well inside int64.
      tokens_.push_back({Token::kWait, {}, static_cast<int64_t>(secs * 1000.0)});
      expectWait = false;
      continue;
    }
    Key key;
    if (KeyByName(word, key)) {
      tokens_.push_back({Token::kKey, key, 0});
    } else if (word == "snap") {
      tokens_.push_back({Token::kSnap, {}, 0});
    } else if (word == "attrs") {
      tokens_.push_back({Token::kAttrs, {}, 0});
    } else if (word == "wait") {
      expectWait = true;
    } else {
      error_ = "unknown token '" + std::string(word) + "'";
      return false;
    }
  }
  if (expectWait) {
    error_ = "wait needs a number of seconds";
    return false;
  }
  return true;
}

void Headless::PushKey(Key key) { tokens_.push_back({Token::kKey, key, 0}); }

bool Headless::KeysLeft() const {
  for (const auto& t : tokens_)
    if (t.kind == Token::kKey) return true;
  return false;
}

void Headless::Present(const Page&) {}

void Headless::RunPrintTokens() {
  // Stops at the first key or wait, which leaves later prints until that token has been used up.
  while (!tokens_.empty() &&
         (tokens_.front().kind == Token::kSnap || tokens_.front().kind == Token::kAttrs)) {
    const Page& page = VideoPage();
    out_(tokens_.front().kind == Token::kSnap ? SnapText(page) : AttrText(page));
    out_("--\n");
    tokens_.pop_front();
  }
}

bool Headless::ReadKey(Key& key, int64_t timeoutMs) {
  ThrowIfStopRequested();
  // No type-ahead: scripted keys are typed only while the program waits.
  if (timeoutMs == 0) return false;
  for (;;) {
    RunPrintTokens();
    ThrowIfStopRequested();  // a stop asked for while the page was printed
    // With the script used up, a limited wait simply times out in virtual time, while an endless
    // one could never return and so throws.
    if (tokens_.empty()) {
      if (timeoutMs < 0) throw ScriptExhausted{};
      clockMs_ += timeoutMs;
      return false;
    }
    Token& t = tokens_.front();
    if (t.kind == Token::kKey) {
      key = t.key;
      tokens_.pop_front();
      return true;
    }
    // A wait token: let the virtual clock run.
    if (timeoutMs < 0 || t.waitMs <= timeoutMs) {
      clockMs_ += t.waitMs;
      // With 500 ms allowed and a wait of 200, the clock moves 200 and 300 remain for the next
      // tokens. A negative time-out must stay as it is, since it means no limit.
      if (timeoutMs > 0) timeoutMs -= t.waitMs;
      tokens_.pop_front();
      if (timeoutMs == 0) return false;
      continue;
    }
    // The wait outlasts this call: with 1000 against a time-out of 300, the token stays in front
    // with 700 left for the next call.
    t.waitMs -= timeoutMs;
    clockMs_ += timeoutMs;
    return false;
  }
}

int64_t Headless::NowMs() {
  // Every reading moves the clock on a little, so that a loop that only
  // watches the clock still ends.
  return clockMs_++;
}

std::string SnapText(const Page& page) {
  std::string out;
  // A CP866 character takes at most three bytes in UTF-8; the extra one is the line end.
  out.reserve(kRows * (kCols * 3 + 1));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cp866::AppendUtf8(out, cp866::ToUnicode(page.cells[r][c].ch));
    out += '\n';
  }
  return out;
}

std::string AttrText(const Page& page) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(kRows * (kCols * 2 + 1));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      uint8_t a = page.cells[r][c].attr;
      // High half first, so attribute 0x1f prints as "1f".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform
