/*
 * Wraps libsodium for password hashes, session tokens and access codes; Init has to succeed before
 * the rest is used. What Hash returns is what Verify takes, and a token from NewToken passes
 * LooksLikeToken. NormaliseCode groups letters just as NewAccessCode does, so a typed code can be
 * compared with the one handed out.
 */
#include "classroom/secrets.h"

#include <sodium.h>

namespace secrets {
namespace {

// Without I, O, 0 and 1, which are read for one another.
constexpr char kCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Three groups of four, joined by dashes.
constexpr size_t kCodeLength = 12, kCodeGroup = 4;

std::string Hex(const unsigned char* bytes, size_t n) {
  // sodium_bin2hex also writes a closing zero: 32 bytes need 65 characters, and 64 are left after
  // pop_back.
  std::string out(2 * n + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

}  // namespace

bool Init() { return sodium_init() >= 0; }

std::string Hash(const std::string& secret) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  // The text carries its own random salt and cost settings, so hashing a secret again gives
  // another text; only Verify can compare.
  return out;
}

bool Verify(const std::string& hash, const std::string& secret) {
  // The empty result of a failed Hash matches no secret.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string NewToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

bool LooksLikeToken(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string TokenDigest(const std::string& token) {
  unsigned char digest[32];
  // No key or salt goes in, so a token always gives the same digest and can be looked up by it.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return Hex(digest, sizeof digest);
}

std::string NewAccessCode() {
  std::string code;
  for (size_t i = 0; i < kCodeLength; ++i) {
    if (i > 0 && i % kCodeGroup == 0) code += '-';
    // The size less one leaves out the closing zero, giving 32 letters at 0 to 31.
    code += kCodeLetters[randombytes_uniform(sizeof kCodeLetters - 1)];
  }
  return code;
}

std::string NormaliseCode(const std::string& typed) {
  std::string raw;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    raw += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string code;
  for (size_t i = 0; i < raw.size(); ++i) {
    // "k7qm 2xpa9fht" gets its dashes before letters 4 and 8: "K7QM-2XPA-9FHT".
    if (i > 0 && i % kCodeGroup == 0) code += '-';
    code += raw[i];
  }
  return code;
}

}  // namespace secrets
