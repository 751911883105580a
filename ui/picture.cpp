#include "ui/picture.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/screen.h"

namespace {

// The scaled, rounded value as a whole number. Magnitudes beyond the int32
// range (and NaN) cannot be shown: they are clamped and reported so that the
// field carries the overflow mark.
int32_t RoundScaled(double scaled, bool& clamped) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  clamped = false;
  if (std::isnan(scaled)) {
    clamped = true;
    return 0;
  }
  double r = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
  if (r > kMax || r < -kMax) {
    clamped = true;
    return static_cast<int32_t>(r > 0 ? kMax : -kMax);
  }
  return static_cast<int32_t>(r);
}

}  // namespace

std::string PictureField(std::string_view picture, double value) {
  const int width = static_cast<int>(picture.size());
  int decimals = 0;
  bool hasPoint = false, hasDollar = false, hasPlus = false;
  for (char c : picture) {
    if (c == '.') {
      hasPoint = true;
    } else if (hasPoint && c != '%') {
      ++decimals;
    }
    if (c == '$') hasDollar = true;
    if (c == '+') hasPlus = true;
  }
  // Pictures are short; the cap only keeps a malformed one from overflowing.
  double scale = 1;
  int64_t iscale = 1;
  for (int i = 0; i < decimals && i < 18; ++i) {
    scale *= 10;
    iscale *= 10;
  }

  // A fraction keeps the zeros right of its point: its digits are the
  // rounded tenths (hundredths, ...) padded to the picture's decimals. They
  // are rounded from the value itself, not from 1 + value, which would lose
  // the last bit that decides a half.
  bool fraction = false;
  if (hasPoint && value != 0 && value > -1 && value < 1) {
    if (value > 1 - 0.5 / scale) {
      value = 1;
    } else if (value < -1 + 0.5 / scale) {
      value = -1;
    } else {
      fraction = true;
    }
  }

  bool clamped;
  int64_t n = RoundScaled(value * scale, clamped);
  const bool negative = n < 0 || (fraction && value < 0);
  if (n < 0) n = -n;
  // A fraction that rounds up to a whole unit is shown as 1.
  if (fraction && n >= iscale) {
    n = iscale;
    fraction = false;
  }
  std::string digits = std::to_string(n);
  if (fraction && n != 0) digits.insert(0, decimals - digits.size(), '0');

  std::string field(width, ' ');
  int pos = width - 1;
  size_t left = digits.size();  // digits not yet written, taken from the right
  bool dollarPending = hasDollar;
  const bool signWanted = (negative || hasPlus) && n != 0;
  bool signWritten = false;
  bool pastPoint = false;  // the walk has reached the point
  for (int i = width - 1; i >= 0; --i) {
    const char c = picture[i];
    char out = 0;
    if (c == '%') {
      out = '%';
    } else if (c == '.') {
      out = '.';
      pastPoint = true;
    } else if (n == 0 && hasPoint && !pastPoint && c == '#') {
      out = '0';
    } else if (n < iscale && n != 0 && i + 1 < width && picture[i + 1] == '.' && c == '#') {
      out = '0';
    } else if (left > 0 && c == ',') {
      out = ',';
    } else if (left > 0 && c == '#') {
      out = digits[--left];
    } else if (left == 0 && dollarPending) {
      out = '$';
      dollarPending = false;
    } else if (left == 0 && signWanted && !signWritten) {
      out = negative ? '-' : '+';
      signWritten = true;
    }
    if (out != 0) field[pos--] = out;
  }
  const bool overflow = left > 0 || dollarPending || (signWanted && !signWritten) || clamped;
  if (overflow && width > 0) field[0] = '%';
  return field;
}

std::string FormatPicture(std::string_view picture, double value) {
  std::string field = PictureField(picture, value);
  const size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

void FormatPicture(std::string_view picture, double value, int colour) {
  PrintHere(PictureField(picture, value), colour);
}
