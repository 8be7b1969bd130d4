#include "console/NumberText.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace dv {

namespace {

constexpr std::size_t kSignificantDigits = 7;

// A non-negative number as digits times a power of ten; digits has no
// leading zeros and, once trimmed, no trailing ones ("0" for zero).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

void TrimTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
}

// The exact decimal value of a finite float's magnitude. A float is an
// integer mantissa times a power of two; a negative power is turned into
// tens by multiplying by as many fives.
Decimal ExactDecimal(float value) {
  if (value == 0.0f) return {"0", 0};
  int twos = 0;
  const float fraction = std::frexp(std::fabs(value), &twos);
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  twos -= 24;

  constexpr std::uint32_t kLimb = 1000000000;  // little-endian base 10^9
  std::vector<std::uint32_t> limbs{mantissa % kLimb, mantissa / kLimb};
  auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      std::uint64_t v = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(v % kLimb);
      carry = v / kLimb;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  };
  Decimal d;
  for (int i = 0; i < std::abs(twos); ++i) multiply(twos > 0 ? 2 : 5);
  if (twos < 0) d.exponent = twos;

  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  d.digits = std::to_string(limbs.back());
  for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
    std::string part = std::to_string(*it);
    d.digits += std::string(9 - part.size(), '0') + part;
  }
  TrimTrailingZeros(d);
  return d;
}

// At most seven significant digits; a dropped part of one half or more
// rounds the magnitude up (so exact ties go up, unlike printf).
Decimal RoundToSignificant(Decimal d) {
  if (d.digits.size() > kSignificantDigits) {
    const bool up = d.digits[kSignificantDigits] >= '5';
    d.exponent += static_cast<int>(d.digits.size() - kSignificantDigits);
    d.digits.resize(kSignificantDigits);
    if (up) {
      std::size_t i = d.digits.size();
      while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
      if (i == 0)
        d.digits.insert(d.digits.begin(), '1');  // 9999999 became 10000000
      else
        ++d.digits[i - 1];
    }
  }
  TrimTrailingZeros(d);
  return d;
}

std::string ExponentForm(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  std::string text(1, d.digits[0]);
  if (n > 1) text += "." + d.digits.substr(1);
  const int power = d.exponent + n - 1;
  std::string digits = std::to_string(std::abs(power));
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return text + "E" + (power < 0 ? "-" : "+") + digits;
}

// The digits of a real without its sign: fixed form where the value is
// near enough to one, exponent form otherwise.
std::string RealDigits(float magnitude) {
  const Decimal d = RoundToSignificant(ExactDecimal(magnitude));
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e < -7 || e > 7 || n + e > 7) return ExponentForm(d);
  if (n + e <= 0) return "." + std::string(static_cast<std::size_t>(-(n + e)), '0') + d.digits;
  if (e >= 0) return d.digits + std::string(static_cast<std::size_t>(e), '0');
  return d.digits.substr(0, static_cast<std::size_t>(n + e)) + "." + d.digits.substr(static_cast<std::size_t>(n + e));
}

std::string Signed(bool negative, const std::string& digits) { return (negative ? "-" : " ") + digits + " "; }

std::string IntegerDigits(std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  return std::to_string(magnitude);
}

// The magnitude of a real rounded to a whole number, a half away from zero.
Decimal RoundedMagnitude(float value) {
  if (std::fabs(value) >= 8388608.0f) return ExactDecimal(value);  // 2^23 and up are whole already
  Decimal d{std::to_string(static_cast<std::int64_t>(std::round(std::fabs(static_cast<double>(value))))), 0};
  TrimTrailingZeros(d);
  return d;
}

}  // namespace

std::string SignedNumberText(std::int32_t value) { return Signed(value < 0, IntegerDigits(value)); }

// -0 is not negative, so it shows as a blank and 0. Infinities and NaN never
// reach the screen from this program; they show as INF and NAN.
std::string SignedNumberText(float value) {
  if (std::isnan(value)) return Signed(false, "NAN");
  if (std::isinf(value)) return Signed(value < 0, "INF");
  return Signed(value < 0, RealDigits(std::fabs(value)));
}

// A number more than four characters too wide for the field is written as
// "%" and the signed seven-digit exponent form of the rounded value, e.g.
// "%-3.402823E+38"; infinities and NaN as "%INF", "%-INF" and "%NAN".
std::string FieldText(std::string_view hashes, float value) {
  const std::size_t width = hashes.size();
  if (std::isnan(value)) return "%NAN";
  if (std::isinf(value)) return value < 0 ? "%-INF" : "%INF";
  const Decimal magnitude = RoundedMagnitude(value);
  const bool negative = value < 0 && magnitude.digits != "0";
  std::string sign = negative ? "-" : "";
  std::string text = sign + magnitude.digits + std::string(static_cast<std::size_t>(magnitude.exponent), '0');
  if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
  if (text.size() <= width + 4) return "%" + text;
  return "%" + sign + ExponentForm(RoundToSignificant(magnitude));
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
