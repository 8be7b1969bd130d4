// The one UTF-8 reader against the Unicode standard's well-formed byte
// sequences (Table 3-7) and its maximal subparts of ill-formed ones (U+FFFD
// substitution, Table 3-8): each subpart is dropped as one.
#include <string_view>

#include <gtest/gtest.h>

#include "text/Utf8.h"

namespace {

using Kind = dv::utf8::Step::Kind;

TEST(Utf8, CharactersAndMaximalSubparts) {
  struct Case {
    std::string_view bytes;
    Kind kind;
    std::size_t length;
    char32_t c;
  };
  const Case cases[] = {
      {"A", Kind::Char, 1, U'A'},
      {"\xC2\x80", Kind::Char, 2, 0x80},
      {"\xDF\xBF", Kind::Char, 2, 0x7FF},
      {"\xE0\xA0\x80", Kind::Char, 3, 0x800},
      {"\xED\x9F\xBF", Kind::Char, 3, 0xD7FF},
      {"\xEE\x80\x80", Kind::Char, 3, 0xE000},
      {"\xF0\x90\x80\x80", Kind::Char, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", Kind::Char, 4, 0x10FFFF},
      {"\xE2\x95\x94x", Kind::Char, 3, U'╔'},
      // Table 3-8: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64 reads as
      // a, one subpart of three, one of two, one of one, b, ...
      {"\xF1\x80\x80\xE1\x80\xC2\x62", Kind::Invalid, 3, 0},
      {"\xE1\x80\xC2\x62", Kind::Invalid, 2, 0},
      {"\xC2\x62", Kind::Invalid, 1, 0},
      {"\x80\x63", Kind::Invalid, 1, 0},
      {"\xC0\xAF", Kind::Invalid, 1, 0},          // overlong: C0 starts nothing
      {"\xE0\x80\xAF", Kind::Invalid, 1, 0},      // overlong three-byte form
      {"\xED\xA0\x80", Kind::Invalid, 1, 0},      // a surrogate
      {"\xF4\x90\x80\x80", Kind::Invalid, 1, 0},  // above U+10FFFF
      {"\xF5\x80", Kind::Invalid, 1, 0},
      {"\xE2\x95", Kind::Cut, 2, 0},
      {"\xF0", Kind::Cut, 1, 0},
  };
  for (const Case& c : cases) {
    const dv::utf8::Step step = dv::utf8::Decode(c.bytes);
    EXPECT_EQ(step.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.length, c.length) << testing::PrintToString(c.bytes);
    if (c.kind == Kind::Char) {
      EXPECT_EQ(step.c, c.c) << testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
