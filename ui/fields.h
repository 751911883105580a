// Input fields: one-key questions, whole numbers and lines of text.
#pragma once

#include <cstdint>
#include <string_view>

// What a number field came to: a number, Esc, or Enter with nothing typed.
struct NumberEntry {
  enum class Kind { Number, Cancelled, Empty };
  Kind kind = Kind::Empty;
  double value = 0;  // the number typed (Kind::Number only)
  bool entered() const { return kind == Kind::Number; }
  bool operator==(const NumberEntry&) const = default;
};

uint8_t AskKey(std::string_view text, int fg);
NumberEntry NumberField(std::string_view prompt, int length, int promptColour, int fieldText,
                        int fieldBack);
// buffer holds at least length + 1 bytes; mode 0 any, 1 digits '.' '-', 2 Latin upper case.
char* TextField(std::string_view prompt, int length, char* buffer, int mode, int promptColour,
                int fieldText, int fieldBack);
