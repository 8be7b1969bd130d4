// The two ways a number becomes text on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/TextConsole.h"

namespace dv {

// Signed-number format: sign position (blank or "-"), digits, one trailing
// blank. A 16-bit number takes the 32-bit form: the text is the same.
std::string SignedNumberText(std::int32_t value);
// Reals: at most 7 significant digits, fixed or exponent form.
std::string SignedNumberText(float value);

// Right-aligned in a field as wide as the template of "#" characters.
std::string FieldText(std::string_view hashes, float value);

// Written like PrintText (fit rule included); LineEnd after when asked.
void PrintNumber(TextConsole& console, std::int32_t value, bool lineEnd = false);
void PrintNumber(TextConsole& console, float value, bool lineEnd = false);
// Written at the cursor without the fit rule.
void PrintField(TextConsole& console, std::string_view hashes, float value);

}  // namespace dv
