#include "console/NumberText.h"

#include <cmath>
#include <cstdio>

namespace dv {

namespace {

std::string Digits(std::int64_t value) {
  std::string sign = value < 0 ? "-" : "";
  std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  return sign + std::to_string(magnitude);
}

std::string Signed(std::int64_t value) {
  std::string text = value < 0 ? Digits(value) : " " + Digits(value);
  return text + " ";
}

}  // namespace

std::string SignedNumberText(std::int16_t value) { return Signed(value); }
std::string SignedNumberText(std::int32_t value) { return Signed(value); }

// TODO: the full real-number rules.
std::string SignedNumberText(float value) {
  if (value == std::trunc(value) && std::fabs(value) <= 9999999.0f) return Signed(static_cast<std::int64_t>(value));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
  return (value < 0 ? "" : " ") + std::string(buf) + " ";
}

std::string FieldText(std::string_view hashes, float value) {
  double rounded = std::round(static_cast<double>(value));  // halves away from zero
  std::string text = Digits(static_cast<std::int64_t>(rounded));
  std::size_t width = hashes.size();
  if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
  return "%" + text;
}

void PrintNumber(TextConsole& console, std::int16_t value, bool lineEnd) {
  console.PrintText(SignedNumberText(value), lineEnd);
}
void PrintNumber(TextConsole& console, std::int32_t value, bool lineEnd) {
  console.PrintText(SignedNumberText(value), lineEnd);
}
void PrintNumber(TextConsole& console, float value, bool lineEnd) {
  console.PrintText(SignedNumberText(value), lineEnd);
}

void PrintField(TextConsole& console, std::string_view hashes, float value) {
  console.PrintRaw(FieldText(hashes, value));
}

}  // namespace dv
