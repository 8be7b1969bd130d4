// What the terminal host reads from a terminfo entry, per entry of the
// tests' own.
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/screen/Terminfo.h"
#include "support/PtyTerminal.h"

namespace {

using dvtest::TestTerminfo;

// What the host reads from an entry, per entry of the tests' own.
TEST(Terminfo, WhatEachEntrySays) {
  struct Case {
    const char* term;
    dv::ColorDepth depth;
    dv::ShapeControl shape;
    std::string enter, leave;
    std::string lineGlyph;  // a horizontal line outside a UTF-8 locale
    bool lineInAltSet;
  };
  const Case cases[] = {
      {"dvtest-256", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
      // The line-drawing set enabled first; no alternate screen to leave.
      {"dvtest-soft", dv::ColorDepth::Eight, dv::ShapeControl::LinuxSoft, "\x1b)0\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h",
       "\x1b[50;1H\r", "q", true},
      {"dvtest-nocup", dv::ColorDepth::None, dv::ShapeControl::None, "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h",
       "\x1b[?1049l\r", "q", false},
      // "$<>" holds no delay: sent as it is.
      {"dvtest-pad", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l$<>\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
      // Auto-wrap switched on only where it can be switched off again.
      {"dvtest-wrapon", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr, "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l",
       "\x1b[50;1H\x1b[?1049l\r", "q", true},
      {"dvtest-nopairs", dv::ColorDepth::None, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  int null = open("/dev/null", O_WRONLY);
  const auto glyphs = dv::ChooseGlyphs([](char32_t) { return false; });
  for (const Case& c : cases) {
    auto info = dv::Terminfo::Load(c.term, null);
    ASSERT_NE(info, nullptr) << c.term;
    EXPECT_EQ(dv::DepthOf(*info), c.depth) << c.term;
    EXPECT_EQ(dv::ShapeControlOf(*info), c.shape) << c.term;
    EXPECT_EQ(dvtest::Escaped(dv::ScreenEnter(*info, 50)), dvtest::Escaped(c.enter)) << c.term;
    EXPECT_EQ(dvtest::Escaped(dv::ScreenLeave(*info, 50)), dvtest::Escaped(c.leave)) << c.term;
    auto bytes = dv::GlyphBytesFor(glyphs, *info);
    EXPECT_EQ(bytes[0xC4].bytes, c.lineGlyph) << c.term;
    EXPECT_EQ(bytes[0xC4].acs, c.lineInAltSet) << c.term;
    EXPECT_EQ(bytes['A'].bytes, "A") << c.term;
    EXPECT_EQ(bytes[0x01].bytes, std::string(1, dv::AsciiFor(0x01))) << c.term << ": a stand-in";
  }
  EXPECT_EQ(dv::Terminfo::Load("no-such-terminal", null), nullptr);
  EXPECT_EQ(dv::Terminfo::Load("", null), nullptr);
  close(null);
}

// Strings come as they are sent: padding is left out, parameters filled in.
TEST(Terminfo, StringsWithoutPaddingAndWithParameters) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  int null = open("/dev/null", O_WRONLY);
  auto info = dv::Terminfo::Load("dvtest-soft", null);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Str(dv::Cap::El), "\x1b[K");
  EXPECT_EQ(info->Param(dv::Cap::Cup, 49, 79), "\x1b[50;80H");
  EXPECT_EQ(info->Param(dv::Cap::Setaf, 4), "\x1b[34m");
  EXPECT_EQ(info->Str(dv::Cap::Smcup), "") << "cancelled";
  EXPECT_FALSE(info->Has(dv::Cap::Smcup));
  EXPECT_EQ(dv::BellString(*info), "\a");
  close(null);
}

}  // namespace
