#include "editor/TypedText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace dv {

std::optional<std::string> ReadTypedText(std::string_view line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string{};
  line.remove_prefix(start);

  if (line.front() == '"') {
    line.remove_prefix(1);
    std::size_t close = line.find('"');
    if (close == std::string_view::npos) return std::string(line);
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, close));
  }

  if (line.find(',') != std::string_view::npos) return std::nullopt;
  std::size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end + 1));
}

std::string FilterChars(std::string_view text, std::string_view allowed) {
  std::string result;
  for (char c : text)
    if (allowed.find(c) != std::string_view::npos) result.push_back(c);
  return result;
}

double ConvertNumber(std::string_view filtered) {
  std::string_view rest = filtered;
  bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);

  std::size_t length = 0;
  bool point = false;
  bool digits = false;
  for (char c : rest) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++length;
  }
  if (!digits) return 0.0;

  // Only digits and at most one point: from_chars reads it exactly rounded,
  // independent of the locale.
  std::string_view run = rest.substr(0, length);
  double value = 0.0;
#ifndef __EMSCRIPTEN__
  auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
  const bool outOfRange = error == std::errc::result_out_of_range;
#else
  // The web build's C++ library reads no reals with from_chars; its strtod,
  // in the C locale (the only one there), rounds exactly as well.
  const std::string text(run);
  errno = 0;
  value = std::strtod(text.c_str(), nullptr);
  const bool outOfRange = errno == ERANGE;
#endif
  if (outOfRange) {
    // Too large for a double when a non-zero digit stands before the point;
    // otherwise too small, yet above zero.
    std::string_view whole = run.substr(0, run.find('.'));
    bool large = whole.find_first_not_of('0') != std::string_view::npos;
    value = large ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::denorm_min();
  }
  return negative ? -value : value;
}

double CandidateValue(std::string_view filtered) {
  double value = std::floor(ConvertNumber(filtered));
  return value == 0.0 ? 0.0 : value;  // no minus zero
}

std::optional<std::int32_t> AcceptedValue(double candidate, double minValue, double maxValue) {
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(candidate >= minValue && candidate <= maxValue)) return std::nullopt;
  if (!(candidate >= kLow && candidate <= kHigh)) return std::nullopt;
  return static_cast<std::int32_t>(candidate);
}

}  // namespace dv
