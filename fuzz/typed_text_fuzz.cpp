// Arbitrary bytes as a typed line: reading the text item, the filter, the
// conversion and the range check must neither crash nor accept a value
// outside its range, however long or strange the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/TypedText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto typed = dv::ReadTypedText(line);
  if (!typed) {
    // Only a comma outside quotes, or text after a closing quote, asks again.
    if (line.find(',') == std::string_view::npos && line.find('"') == std::string_view::npos) std::abort();
    return 0;
  }
  if (typed->size() > line.size()) std::abort();

  std::string filtered = dv::FilterChars(*typed, dv::kAllowedChars);
  for (char c : filtered)
    if (dv::kAllowedChars.find(c) == std::string_view::npos) std::abort();

  double candidate = dv::CandidateValue(filtered);
  if (std::isnan(candidate) || candidate != std::floor(candidate)) std::abort();
  if (candidate == 0 && std::signbit(candidate)) std::abort();

  struct Range {
    double min, max;
  } ranges[] = {{0, 200}, {0, 1000000}, {-2147483648.0, 2147483647.0}, {-1e300, 1e300}};
  for (const auto& r : ranges) {
    auto value = dv::AcceptedValue(candidate, r.min, r.max);
    bool inside = candidate >= r.min && candidate <= r.max && candidate >= -2147483648.0 && candidate <= 2147483647.0;
    if (value.has_value() != inside) std::abort();
    if (value && (*value < r.min || *value > r.max || *value != candidate)) std::abort();
  }
  return 0;
}
