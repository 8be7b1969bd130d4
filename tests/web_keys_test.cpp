// The browser's key events as PC keys, from the case table the browser test
// of the page runs as well (tests/data/web_keys.txt).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/Cp437.h"
#include "platform/web/BrowserKeys.h"
#include "support/TestSupport.h"

namespace dv::web {
namespace {

// Reads a table of fields separated by '|' and runs one test for each line, comparing what
// LeftToBrowser and KeyFromBrowser say with the line's last field. ReadCases fills the KeyCase
// records while the suite's parameters are generated, before a test body runs. A second test needs
// no table and types characters of code page 437 one by one.
struct KeyCase {
  std::string name, key, code;
  bool ctrl = false, alt = false, shift = false, meta = false;
  bool leftToBrowser = false;
  std::optional<Key> want;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

std::string Trim(const std::string& s) {
  auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "U+XXXX" as UTF-8; "-" as nothing; anything else as it stands.
std::string Field(const std::string& s) {
  if (s == "-") return {};
  // The size check keeps a bare "U+" as text, since stoul throws when it finds no digits. "U+0041"
  // passes it and becomes 0x41, "A".
  if (s.size() < 3 || s.compare(0, 2, "U+") != 0) return s;
  return dvtest::Utf8(static_cast<char32_t>(std::stoul(s.substr(2), nullptr, 16)));
}

std::vector<KeyCase> ReadCases() {
  std::ifstream in(std::string(DV_TEST_DATA) + "/web_keys.txt");
  std::vector<KeyCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '|');) f.push_back(Trim(part));
    // getline yields no part after a trailing '|', so "a|b|c|d|" gives four parts and is reported:
    // the last field has to be written out.
    if (f.size() != 5) {
      ADD_FAILURE() << "bad case line: " << line;
      continue;
    }
    KeyCase c;
    c.name = f[0];
    c.key = Field(f[1]);
    c.code = Field(f[2]);
    // The letters may stand in any order and others are ignored, so "CS" sets ctrl and shift, and
    // "-" sets nothing.
    for (char m : f[3]) {
      c.ctrl |= m == 'C';
      c.alt |= m == 'A';
      c.shift |= m == 'S';
      c.meta |= m == 'M';
    }
    c.leftToBrowser = f[4] == "browser";
    if (f[4] != "none" && !c.leftToBrowser) {
      std::istringstream key(f[4]);
      // With "13" alone the stream is at its end after ch, so scan keeps its -1 and the line is
      // reported.
      int ch = -1, scan = -1;
      key >> ch >> scan;
      if (ch < 0 || scan < 0) ADD_FAILURE() << "bad key in: " << line;
      c.want = Key{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)};
    }
    cases.push_back(c);
  }
  return cases;
}

class BrowserKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeyTable, GivesThePcKey) {
  const KeyCase& c = GetParam();
  BrowserKey e{c.key, c.code, c.ctrl, c.alt, c.shift, c.meta};
  EXPECT_EQ(LeftToBrowser(e), c.leftToBrowser);
  if (c.leftToBrowser) return;
  auto got = KeyFromBrowser(e);
  ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "gave a key" : "gave none");
  if (got) {
    EXPECT_EQ(int{got->ch}, int{c.want->ch});
    EXPECT_EQ(int{got->scan}, int{c.want->scan});
  }
}

// Test names have to differ once punctuation is an underscore: "Ctrl+A" and "Ctrl A" would clash.
INSTANTIATE_TEST_SUITE_P(WebKeys, BrowserKeyTable, ::testing::ValuesIn(ReadCases()), [](const auto& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// Every printable code page 437 character, typed, gives its own code.
TEST(WebKeys, EveryCodePageCharacterTypesItsCode) {
  for (int code = 0x20; code < 0xFF; ++code) {
    if (code == 0x7F) continue;  // its glyph is no character a keyboard types
    const std::string text = dvtest::Utf8(kCp437[static_cast<std::size_t>(code)]);
    // The key's code is left empty, so the character alone has to lead to the right code.
    auto got = KeyFromBrowser(BrowserKey{text, ""});
    ASSERT_TRUE(got.has_value()) << "code " << code;
    EXPECT_EQ(int{got->ch}, code);
  }
}

}  // namespace
}  // namespace dv::web
