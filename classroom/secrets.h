// Passwords, access codes and session tokens, through libsodium: secrets are
// kept only as password hashes (Argon2id via crypto_pwhash_str), tokens are
// random and kept only as their digest.
#pragma once

#include <string>

namespace secrets {

// False when libsodium cannot be used (the program must not go on).
bool Init();

// A password hash of `secret`; empty when hashing failed (out of memory).
std::string Hash(const std::string& secret);
bool Verify(const std::string& hash, const std::string& secret);

// 32 random bytes as 64 hexadecimal digits: a session token.
std::string NewToken();
// Whether `text` has the form of a token (so that nothing else reaches the database).
bool LooksLikeToken(const std::string& text);
// The digest of a token as the database keeps it.
std::string TokenDigest(const std::string& token);

// A one-time access code to hand to a student: three groups of four letters
// and digits that cannot be mistaken for one another ("K7QM-2XPA-9FHT").
std::string NewAccessCode();
// The code as typed: spaces dropped, letters made capital, dashes optional.
std::string NormaliseCode(const std::string& typed);

}  // namespace secrets
