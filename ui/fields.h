// Input fields: one-key questions, whole numbers and lines of text.
#pragma once

#include <cstdint>
#include <string_view>

constexpr double FieldCancelled = 0.001;  // Esc pressed
constexpr double FieldEmpty = 0.002;      // Enter with nothing typed

uint8_t AskKey(std::string_view text, int fg);
double NumberField(std::string_view prompt, int length, int promptColour, int fieldText,
                   int fieldBack);
// buffer holds at least length + 1 bytes; mode 0 any, 1 digits '.' '-', 2 Latin upper case.
char* TextField(std::string_view prompt, int length, char* buffer, int mode, int promptColour,
                int fieldText, int fieldBack);
