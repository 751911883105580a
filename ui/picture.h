// Laying numbers into pictures such as "$##,###,###", "+$##,###,###" or "###.#%".
#pragma once

#include <string>
#include <string_view>

// The whole field, as wide as the picture, leading blanks included.
std::string PictureField(std::string_view picture, double value);
// The destination form: the field without its leading blanks.
std::string FormatPicture(std::string_view picture, double value);
// Prints the whole field at the cursor in the colour.
void FormatPicture(std::string_view picture, double value, int colour);
