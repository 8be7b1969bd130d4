// From a typed line to the candidate value: the text item, the filter, the
// conversion in double precision rounded down, and the range check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "editor/TypedText.h"
#include "editor/ValueEntry.h"

namespace dv {
namespace {

// No row expects NaN as a number, so it can mark the lines for which Candidate gives nothing. NaN
// is unequal even to itself, so it has to be recognised with std::isnan and not with ==.
constexpr double kRedo = std::numeric_limits<double>::quiet_NaN();  // "Redo from start"

std::optional<double> Candidate(const std::string& line) {
  auto typed = ReadTypedText(line);
  if (!typed) return std::nullopt;
  return CandidateValue(FilterChars(*typed, kAllowedChars));
}

TEST(TypedText, LinesGiveTheirCandidateValues) {
  // Parentheses choose the count-and-character constructor; braces would be taken as a list of two
  // characters. As a double, 255 nines round to 1e255, which is what the row expects.
  const std::string digits255(255, '9');
  struct Case {
    std::string line;
    double candidate;
  } cases[] = {
      // Examples of the dialog.
      {"150", 150},
      {"1 500", 1500},
      {"1,5", kRedo},
      {"\"1,000\"", 1000},
      {"1e5", 15},
      {"abc", 0},
      {"", 0},
      {"5-3", 5},
      {"--5", 0},
      {"1.2.3", 1},
      {"199.99", 199},
      {"-7", -7},
      {"$300", 300},
      // Blanks and double quotes.
      {"   42   ", 42},
      {"        ", 0},
      {"  \"7\"   ", 7},
      {"\"7\" x", kRedo},
      {"\"7\",8", kRedo},
      {"\"12", 12},  // no closing quote: to the end
      {"\"\"", 0},
      {"\" 1,2 \"", 12},
      {"1\"2\"", 12},       // a quote that does not lead is just a character
      {"1\"2,3\"", kRedo},  // ... so its comma counts
      // Commas.
      {"7,", kRedo},
      {",", kRedo},
      {"  ,7", kRedo},
      // Signs and points.
      {"x-1.5y", -2},
      {"-0.5", -1},
      {"-0", 0},
      {"-", 0},
      {".", 0},
      {"-.", 0},
      {".5", 0},
      {"-.5", -1},
      {"5.", 5},
      {"1..5", 1},
      {"12.5-3", 12},
      {"-5-", -5},
      {"0001", 1},
      // Range corners.
      {"200", 200},
      {"200.9", 200},
      {"201", 201},
      {"1000000", 1000000},
      {"1000001", 1000001},
      {"3000000000", 3000000000.0},
      {"-3000000000", -3000000000.0},
      // Double precision, not exact decimals.
      {"9007199254740993", 9007199254740992.0},
      {"200.99999999999999999", 201},
      {digits255, std::floor(1e255)},
      {"1" + std::string(400, '0'), std::numeric_limits<double>::infinity()},
      {"-1" + std::string(400, '0'), -std::numeric_limits<double>::infinity()},
      {"0." + std::string(400, '0') + "1", 0},
      {"-0." + std::string(400, '0') + "1", -1},
  };
  for (const auto& c : cases) {
    auto got = Candidate(c.line);
    // This test comes first because a NaN candidate would fail the comparisons below, even for a
    // line rightly refused.
    if (std::isnan(c.candidate)) {
      EXPECT_FALSE(got.has_value()) << "line [" << c.line << "] gave " << got.value_or(0);
      continue;
    }
    // A recorded failure and continue, where ASSERT would leave the function and skip the
    // remaining rows. It also keeps *got below from reading an empty optional.
    if (!got.has_value()) {
      ADD_FAILURE() << "line [" << c.line << "] asked to redo";
      continue;
    }
    // EXPECT_DOUBLE_EQ accepts a distance of four representable values, and the largest finite
    // double is just one away from infinity. Exact equality is needed to tell overflow from a very
    // large number.
    if (std::isinf(c.candidate)) {
      EXPECT_EQ(*got, c.candidate) << "line [" << c.line << "]";
    } else {
      EXPECT_DOUBLE_EQ(*got, c.candidate) << "line [" << c.line << "]";
    }
    // -0.0 == 0.0 holds, so the comparison above would let a minus zero through. The sign bit
    // shows it, as for the line "-0", which has to give plain 0.
    EXPECT_FALSE(std::signbit(*got) && *got == 0) << "minus zero from [" << c.line << "]";
  }
}

TEST(TypedText, RangeCheckIsMadeBeforeNarrowing) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double candidate, min, max;
    // Empty means refused. 2147483648 lies inside 0..2147483648 but is one more than an int32 can
    // hold, so it is refused; 2147483647 in the same range is stored.
    std::optional<std::int32_t> accepted;
  } cases[] = {
      {0, 0, 200, 0},
      {200, 0, 200, 200},
      {201, 0, 200, std::nullopt},
      {-1, 0, 200, std::nullopt},
      {1000000, 0, 1000000, 1000000},
      {1000001, 0, 1000000, std::nullopt},
      {3000000000.0, 0, 1000000, std::nullopt},
      {std::floor(1e255), 0, 1000000, std::nullopt},
      {inf, 0, 1000000, std::nullopt},
      {-inf, -inf, 0, std::nullopt},
      // A range wider than 32 bits still stores nothing that does not fit.
      {3000000000.0, -1e10, 1e10, std::nullopt},
      {2147483648.0, 0, 2147483648.0, std::nullopt},
      {2147483647.0, 0, 2147483648.0, 2147483647},
      {-2147483648.0, -1e10, 0, std::numeric_limits<std::int32_t>::min()},
  };
  // An empty optional equals only another empty one, so a refusal cannot pass for an accepted 0,
  // as in the first row. The bounds are doubles because converting an oversized double to an int32
  // first would be undefined behaviour.
  for (const auto& c : cases)
    EXPECT_EQ(AcceptedValue(c.candidate, c.min, c.max), c.accepted) << c.candidate << " in " << c.min << ".." << c.max;
}

TEST(FilterChars, KeepsAllowedCharactersInOrder) {
  EXPECT_EQ(FilterChars("x-1.5y", kAllowedChars), "-1.5");
  EXPECT_EQ(FilterChars("", kAllowedChars), "");
  EXPECT_EQ(FilterChars("abc", ""), "");
  EXPECT_EQ(FilterChars("a1 b2,c-3.\"4", kAllowedChars), "12-3.4");
  EXPECT_EQ(FilterChars(std::string("9\0"
                                    "8\xff"
                                    "7",
                                    5),
                        kAllowedChars),
            "987");
}

}  // namespace
}  // namespace dv
