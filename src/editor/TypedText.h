// What the value entry dialog makes of a typed line: the one text item it
// holds, the characters kept of it, and the whole number they stand for.
// Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

// The text item of a typed line. Leading blanks are skipped; an item that
// opens with a double quote runs to the next double quote (or the end) and
// only blanks may follow it; any other item runs to the end with trailing
// blanks cut. Empty when the line breaks those rules (a comma outside
// quotes, or text after the closing quote): "Redo from start".
std::optional<std::string> ReadTypedText(std::string_view line);

// The characters of a typed line that the number is read from.
inline constexpr std::string_view kAllowedChars = "0123456789.-";

// The characters of `text` that occur in `allowed`, in their order.
std::string FilterChars(std::string_view text, std::string_view allowed);

// The number at the start of a text of digits, points and minus signs:
// an optional minus, then digits with at most one point, up to the first
// character that cannot continue them. No digits gives 0. Double precision;
// a run too long for a double gives infinity.
double ConvertNumber(std::string_view filtered);

// ConvertNumber rounded towards minus infinity; minus zero becomes 0.
double CandidateValue(std::string_view filtered);

// The candidate as a 32-bit value when it lies within minValue..maxValue
// (and within 32 bits); compared in double before anything is narrowed.
std::optional<std::int32_t> AcceptedValue(double candidate, double minValue, double maxValue);

}  // namespace dv
