// How the host shows a cell: the glyph chosen for the locale and the
// colours chosen for the terminal's colour count.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "console/Cp437.h"
#include "platform/terminal/ColorMap.h"
#include "platform/terminal/Glyphs.h"

namespace {

using dv::ColorDepth;
using dv::Glyph;

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

TEST(TerminalGlyphs, UnicodeWhereTheLocaleShowsIt) {
  auto glyphs = dv::ChooseGlyphs([](char32_t) { return true; });
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = glyphs[static_cast<std::size_t>(code)];
    EXPECT_EQ(g.kind, Glyph::Kind::Unicode) << code;
    EXPECT_EQ(g.unicode, code == 255 ? U' ' : dv::kCp437[static_cast<std::size_t>(code)]) << code;
  }
}

// A locale with ASCII only (the C locale): frames, blocks and shades from the
// terminal's line-drawing set, everything else an ASCII stand-in.
TEST(TerminalGlyphs, LineDrawingThenAsciiWhereItCannot) {
  auto glyphs = dv::ChooseGlyphs([](char32_t c) { return c < 0x80; });
  struct Expect {
    int code;
    Glyph::Kind kind;
    char acs;
    char ascii;
  };
  const Expect table[] = {
      {0xC9, Glyph::Kind::LineDrawing, 'l', '+'},  // ╔
      {0xCD, Glyph::Kind::LineDrawing, 'q', '-'},  // ═
      {0xBA, Glyph::Kind::LineDrawing, 'x', '|'},  // ║
      {0xBC, Glyph::Kind::LineDrawing, 'j', '+'},  // ╝
      {0xDA, Glyph::Kind::LineDrawing, 'l', '+'},  // ┌
      {0xC5, Glyph::Kind::LineDrawing, 'n', '+'},  // ┼
      {0xB0, Glyph::Kind::LineDrawing, 'a', '#'},  // ░
      {0xDB, Glyph::Kind::LineDrawing, '0', '#'},  // █
      {0xDC, Glyph::Kind::LineDrawing, '0', '#'},  // ▄
      {0xDF, Glyph::Kind::LineDrawing, '0', '#'},  // ▀
      {0x82, Glyph::Kind::Ascii, 0, 'e'},          // é
      {0xE1, Glyph::Kind::Ascii, 0, 'B'},          // ß
      {0x01, Glyph::Kind::Ascii, 0, 'o'},          // ☺
      {0x7F, Glyph::Kind::Ascii, 0, '^'},          // ⌂
      {0xFF, Glyph::Kind::Unicode, 0, ' '},        // no-break space: a blank
  };
  for (const Expect& e : table) {
    const Glyph& g = glyphs[static_cast<std::size_t>(e.code)];
    EXPECT_EQ(g.kind, e.kind) << e.code;
    if (e.kind == Glyph::Kind::LineDrawing) {
      EXPECT_EQ(g.acs, e.acs) << e.code;
    }
    EXPECT_EQ(g.ascii, e.ascii) << e.code;
  }
  // Every frame, block and shade code has a line-drawing glyph; nothing is
  // ever drawn as nothing.
  for (int code = 0xB0; code <= 0xDF; ++code)
    EXPECT_EQ(glyphs[static_cast<std::size_t>(code)].kind, Glyph::Kind::LineDrawing) << code;
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = glyphs[static_cast<std::size_t>(code)];
    EXPECT_TRUE(Printable(g.ascii)) << code;
    if (g.kind == Glyph::Kind::Unicode) {
      EXPECT_LT(g.unicode, 0x80u) << code;
    }
    if (code >= 0x21 && code <= 0x7E) {
      EXPECT_EQ(g.unicode, static_cast<char32_t>(code));
    }
  }
}

TEST(TerminalGlyphs, DecidedByTheRealLocale) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_TRUE(dv::LocaleCanShow(U'╔'));
  EXPECT_TRUE(dv::LocaleCanShow(U'é'));
  EXPECT_EQ(dv::ChooseGlyph(0xC9, dv::LocaleCanShow).kind, Glyph::Kind::Unicode);

  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_FALSE(dv::LocaleCanShow(U'╔'));
  EXPECT_EQ(dv::ChooseGlyph(0xC9, dv::LocaleCanShow).kind, Glyph::Kind::LineDrawing);
  EXPECT_EQ(dv::ChooseGlyph(0x82, dv::LocaleCanShow).kind, Glyph::Kind::Ascii);
  EXPECT_EQ(dv::ChooseGlyph('A', dv::LocaleCanShow).kind, Glyph::Kind::Unicode);
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(TerminalColors, DepthByColourCount) {
  struct Row {
    bool has;
    int colors, pairs;
    bool rgb;
    ColorDepth depth;
  };
  const Row rows[] = {
      {false, 0, 0, false, ColorDepth::None},
      {true, 8, 64, false, ColorDepth::Eight},
      {true, 16, 256, false, ColorDepth::Sixteen},
      {true, 256, 65536, false, ColorDepth::Palette},
      {true, 0x1000000, 65536, true, ColorDepth::Direct},
      {true, 0x1000000, 65536, false, ColorDepth::Palette},
      {true, 256, 64, false, ColorDepth::Eight},
      {true, 8, 32, false, ColorDepth::None},
  };
  for (const Row& r : rows)
    EXPECT_EQ(dv::DepthFor(r.has, r.colors, r.pairs, r.rgb), r.depth)
        << r.colors << " colours, " << r.pairs << " pairs";
}

TEST(TerminalColors, TheSixteenPcColoursPerDepth) {
  const int palette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  const int sixteen[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const int rgb[16] = {0x000100, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(dv::TerminalColor(c, ColorDepth::Palette), palette[c]) << c;
    EXPECT_EQ(dv::TerminalColor(c, ColorDepth::Sixteen), sixteen[c]) << c;
    EXPECT_EQ(dv::TerminalColor(c, ColorDepth::Eight), sixteen[c & 7]) << c;
    EXPECT_EQ(dv::TerminalColor(c, ColorDepth::Direct), rgb[c]) << c;
    EXPECT_GE(dv::TerminalColor(c, ColorDepth::Direct), 8) << "below 8 is a palette index";
  }
}

// Every attribute shows exactly its colours, its blink and (at 8 colours)
// its bright foreground as bold.
TEST(TerminalColors, ColoursBoldAndBlinkPerAttribute) {
  for (ColorDepth depth : {ColorDepth::Eight, ColorDepth::Sixteen, ColorDepth::Palette, ColorDepth::Direct}) {
    for (int a = 0; a < 128; ++a) {
      auto s = dv::StyleFor(static_cast<std::uint8_t>(a), depth);
      auto blinking = dv::StyleFor(static_cast<std::uint8_t>(a | 0x80), depth);
      EXPECT_TRUE(blinking.blink);
      EXPECT_FALSE(s.blink);
      EXPECT_EQ(blinking.fg, s.fg);
      EXPECT_EQ(blinking.bg, s.bg);
      EXPECT_EQ(s.fg, dv::TerminalColor(a & 15, depth));
      EXPECT_EQ(s.bg, dv::TerminalColor((a >> 4) & 7, depth));
      EXPECT_EQ(s.bold, depth == ColorDepth::Eight && (a & 8) != 0) << a;
    }
  }
  auto mono = dv::StyleFor(0x1F, ColorDepth::None);
  EXPECT_TRUE(mono.bold);
  EXPECT_TRUE(mono.reverse);
  EXPECT_FALSE(dv::StyleFor(0x07, ColorDepth::None).reverse);
}

}  // namespace
