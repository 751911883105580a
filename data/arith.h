// The game's two arithmetic rules that every part shares.
#pragma once

#include <cmath>
#include <cstdint>

// Real division as the game does it: a divisor of 0 gives the dividend unchanged.
// Shares, ratios and per-unit values of a month without revenue or sales rely on it.
inline double RealDiv(double dividend, double divisor) {
  return divisor == 0.0 ? dividend : dividend / divisor;
}

// A value stored into a 16-bit field: truncated towards zero, then wrapped to
// the int16 range. A value that is not finite is stored as 0.
inline int16_t StoreInt16(double value) {
  if (!std::isfinite(value)) return 0;
  double t = std::trunc(std::fmod(value, 65536.0));  // keeps the low 16 bits' worth, exactly
  auto bits = static_cast<int32_t>(t);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(bits) & 0xFFFFu));
}
