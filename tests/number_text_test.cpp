// The signed-number format and the fixed-width field, as texts and on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

TEST(SignedNumberText, Integers) {
  EXPECT_EQ(SignedNumberText(std::int16_t{0}), " 0 ");
  EXPECT_EQ(SignedNumberText(std::int16_t{-5}), "-5 ");
  EXPECT_EQ(SignedNumberText(std::int16_t{32767}), " 32767 ");
  EXPECT_EQ(SignedNumberText(std::int16_t{-32768}), "-32768 ");
  EXPECT_EQ(SignedNumberText(std::int32_t{2147483647}), " 2147483647 ");
  EXPECT_EQ(SignedNumberText(std::numeric_limits<std::int32_t>::min()), "-2147483648 ");  // 12 characters
  EXPECT_EQ(SignedNumberText(std::int32_t{12345678}), " 12345678 ");                      // integers keep all digits
}

TEST(SignedNumberText, Reals) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      // zero and the sign position
      {0.0f, " 0 "},
      {-0.0f, " 0 "},  // -0 is not negative
      {-1.0f, "-1 "},
      {200.0f, " 200 "},
      {100.0f, " 100 "},
      // the edge of the fixed form for whole numbers
      {9999999.0f, " 9999999 "},
      {-9999999.0f, "-9999999 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {-12345678.0f, "-1.234568E+07 "},
      {16777216.0f, " 1.677722E+07 "},
      {99999992.0f, " 9.999999E+07 "},
      // exact ties round the magnitude up
      {1234567.5f, " 1234568 "},
      {1234566.5f, " 1234567 "},
      {4999999.5f, " 5000000 "},
      {12345665.0f, " 1.234567E+07 "},
      {123456.75f, " 123456.8 "},
      {-1234566.5f, "-1234567 "},
      // fractions
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.1f, " .1 "},
      {123.456f, " 123.456 "},
      {0.0001234f, " .0001234 "},
      {0.1234567f, " .1234567 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {0.01f, " .01 "},  // the float just below carries to one digit
      {1e-5f, " .00001 "},
      {1e-7f, " .0000001 "},
      {1e-8f, " 1E-08 "},
      {0.01234567f, " 1.234567E-02 "},  // e = -8
      {1.234567e-5f, " 1.234567E-05 "},
      // the float extremes
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {std::numeric_limits<float>::lowest(), "-3.402823E+38 "},
      {std::numeric_limits<float>::min(), " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45 "},
      {1e38f, " 1E+38 "},
      // never produced by the program
      {std::numeric_limits<float>::infinity(), " INF "},
      {-std::numeric_limits<float>::infinity(), "-INF "},
      {std::numeric_limits<float>::quiet_NaN(), " NAN "},
  };
  for (const auto& c : cases) EXPECT_EQ(SignedNumberText(c.value), c.text) << c.value;
}

// Across the whole float range the text's value is printf's correctly
// rounded seven digits, except on exact ties, where it is the neighbour
// further from zero.
TEST(SignedNumberText, SevenDigitsAcrossTheRange) {
  int ties = 0;
  for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 30011) {
    const auto u = static_cast<std::uint32_t>(bits);
    float v;
    std::memcpy(&v, &u, sizeof v);
    const std::string text = SignedNumberText(v);
    ASSERT_EQ(text.front(), ' ');
    ASSERT_EQ(text.back(), ' ');
    const double mine = std::strtod(text.c_str(), nullptr);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(v));
    const double printfs = std::strtod(buf, nullptr);
    if (mine == printfs) continue;
    std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(v));  // exact for every float
    std::string exact(buf);
    std::string dropped = exact.substr(8, exact.find('e') - 8);
    ASSERT_EQ(dropped.find_first_not_of('0', 1), std::string::npos) << text << " for " << exact;
    ASSERT_EQ(dropped[0], '5') << text << " for " << exact;
    ASSERT_GT(mine, printfs) << exact;
    ++ties;
  }
  EXPECT_GT(ties, 0);  // the tie path was reached
}

TEST(SignedNumberText, WholeRealsLookLikeIntegers) {
  for (std::int32_t v : {0, 1, -1, 5, 200, -32768, 32767, 1000000, 9999999, -9999999})
    EXPECT_EQ(SignedNumberText(static_cast<float>(v)), SignedNumberText(v)) << v;
}

TEST(FieldText, RoundingAlignmentAndOverflow) {
  struct Case {
    const char* hashes;
    float value;
    const char* text;
  } cases[] = {
      {"#########", 1000000.0f, "  1000000"},
      {"#########", 200.0f, "      200"},
      {"#########", 0.0f, "        0"},
      {"#########", -0.0f, "        0"},
      {"#########", -0.4f, "        0"},
      {"#########", -5.0f, "       -5"},
      {"#########", 2.5f, "        3"},   // a half away from zero,
      {"#########", -2.5f, "       -3"},  // unlike positions and colours
      {"#########", 0.5f, "        1"},
      {"#########", 1.4999999f, "        1"},
      {"#########", 4999999.5f, "  5000000"},
      {"#########", 100000000.0f, "100000000"},
      {"#########", 123456789.0f, "123456792"},  // the float's own value
      {"#########", -100000000.0f, "%-100000000"},
      {"#########", 1000000000.0f, "%1000000000"},
      {"#########", 1e13f, "%9999999827968"},  // four too wide
      {"#########", 1e14f, "%1E+14"},          // five too wide: exponent form
      {"#########", -1e12f, "%-999999995904"},
      {"#########", -1e13f, "%-1E+13"},  // rounded to seven digits
      {"#########", std::numeric_limits<float>::max(), "%3.402823E+38"},
      {"#", 7.0f, "7"},
      {"#", -7.0f, "%-7"},
      {"#", 12345.0f, "%12345"},
      {"#", 123456.0f, "%1.23456E+05"},
      {"#", std::numeric_limits<float>::infinity(), "%INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldText(c.hashes, c.value), c.text) << c.hashes << " " << c.value;
}

// PrintNumber moves a number that does not fit to the next row; PrintField
// writes where it stands and wraps like raw cells.
TEST(NumberOutput, FitRuleForNumbersNotForFields) {
  MemoryHost host;
  TextConsole console(host);
  console.SetScreenSize(80, 50);
  console.ClearScreen();

  SetPosColor(console, 75, 3, 15, 1);
  PrintNumber(console, 1234567.0f);  // 9 characters, 6 left on the row
  EXPECT_EQ(dvtest::RowText(console.Cells(), 3, 75, 80), "      ");
  EXPECT_EQ(dvtest::RowText(console.Cells(), 4, 1, 10), " 1234567  ");
  EXPECT_EQ(console.CellAt(1, 4).attr, 0x1F);

  SetPosColor(console, 75, 6, 15, 1);
  PrintNumber(console, std::int32_t{-42}, true);  // fits: "-42 " and a line end
  EXPECT_EQ(dvtest::RowText(console.Cells(), 6, 75, 80), "-42   ");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 7);

  SetPosColor(console, 75, 10, 15, 1);
  PrintField(console, "#########", 1000000.0f);
  EXPECT_EQ(dvtest::RowText(console.Cells(), 10, 75, 80), "  1000");
  EXPECT_EQ(dvtest::RowText(console.Cells(), 11, 1, 4), "000 ");
  EXPECT_EQ(console.CursorColumn(), 4);
  EXPECT_EQ(console.CursorRow(), 11);
}

}  // namespace
}  // namespace dv
