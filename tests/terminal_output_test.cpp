// How the host shows a cell: the glyph chosen for the locale and the
// colours chosen for the terminal's colour count.
#include <algorithm>
#include <clocale>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "console/Cp437.h"
#include "platform/terminal/screen/ColorMap.h"
#include "platform/terminal/screen/Glyphs.h"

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

// The 16 text colours as the VGA shows them: its DAC's 6-bit levels, 0x2A
// for a colour's own channels and 0x15 more for all of a bright one; brown
// is dark yellow with its green at 0x15. Scaled to 8 bits.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

Rgb Vga(int pcColor) {
  auto level = [&](int bit) { return ((pcColor & bit) ? 0x2A : 0) + ((pcColor & 8) ? 0x15 : 0); };
  Rgb dac{level(4), level(2), level(1)};
  if (pcColor == 6) dac.g = 0x15;
  auto eightBits = [](int v) { return (v * 255 + 31) / 63; };
  return {eightBits(dac.r), eightBits(dac.g), eightBits(dac.b)};
}

// The Linux console's default colours, by ANSI number: the VGA's, in that
// order.
constexpr int kConsoleRed[16] = {0x00, 0xaa, 0x00, 0xaa, 0x00, 0xaa, 0x00, 0xaa,
                                 0x55, 0xff, 0x55, 0xff, 0x55, 0xff, 0x55, 0xff};
constexpr int kConsoleGreen[16] = {0x00, 0x00, 0xaa, 0x55, 0x00, 0x00, 0xaa, 0xaa,
                                   0x55, 0x55, 0xff, 0xff, 0x55, 0x55, 0xff, 0xff};
constexpr int kConsoleBlue[16] = {0x00, 0x00, 0x00, 0x00, 0xaa, 0xaa, 0xaa, 0xaa,
                                  0x55, 0x55, 0x55, 0x55, 0xff, 0xff, 0xff, 0xff};
Rgb Ansi(int n) {
  if (n < 0 || n > 15) return {-1, -1, -1};
  return {kConsoleRed[n], kConsoleGreen[n], kConsoleBlue[n]};
}

// xterm's 256 colours from 16 on: a 6x6x6 cube, then 24 greys (0-15 are
// each terminal's own choice).
Rgb Xterm256(int n) {
  if (n >= 232) return {8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232)};
  auto level = [](int k) { return k == 0 ? 0 : 55 + 40 * k; };
  n -= 16;
  return {level(n / 36), level(n / 6 % 6), level(n % 6)};
}

int Distance(const Rgb& a, const Rgb& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

TEST(TerminalColors, TheSixteenPcColoursAsTheVgaShowsThem) {
  for (int c = 0; c < 16; ++c) {
    const Rgb vga = Vga(c);
    EXPECT_EQ(Ansi(dv::TerminalColor(c, ColorDepth::Sixteen)), vga) << c;
    EXPECT_EQ(Ansi(dv::TerminalColor(c, ColorDepth::Eight)), Vga(c & 7)) << c << ": bright is bold there";

    const int palette = dv::TerminalColor(c, ColorDepth::Palette);
    ASSERT_GE(palette, 16) << c;
    ASSERT_LE(palette, 255) << c;
    for (int other = 16; other <= 255; ++other)
      EXPECT_LE(Distance(Xterm256(palette), vga), Distance(Xterm256(other), vga))
          << c << ": entry " << other << " is nearer than " << palette;

    const int direct = dv::TerminalColor(c, ColorDepth::Direct);
    EXPECT_GE(direct, 8) << "below 8 is a palette index";
    // Black one step off, since it cannot be sent as 0.
    EXPECT_LE(Distance({direct >> 16, direct >> 8 & 0xFF, direct & 0xFF}, vga), c == 0 ? 1 : 0) << c;
  }
}

// The colour a terminal at `depth` shows for colour number `n`.
Rgb Shown(int n, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::Palette: return n >= 16 && n <= 255 ? Xterm256(n) : Rgb{-1, -1, -1};
    case ColorDepth::Direct: return {n >> 16, n >> 8 & 0xFF, n & 0xFF};
    default: return Ansi(n);
  }
}

// How near to the VGA's colour a terminal at `depth` can come at best.
int BestDistance(const Rgb& vga, ColorDepth depth) {
  if (depth == ColorDepth::Direct) return vga == Rgb{0, 0, 0} ? 1 : 0;  // black one step off
  if (depth != ColorDepth::Palette) return 0;
  int best = Distance(Xterm256(16), vga);
  for (int n = 17; n <= 255; ++n) best = std::min(best, Distance(Xterm256(n), vga));
  return best;
}

// Every attribute shows its own colours as the VGA shows them (the low four
// bits the foreground, the next three the background), as near as the
// terminal can; bright as bold at 8 colours; blinking changes neither.
TEST(TerminalColors, ColoursBoldAndBlinkPerAttribute) {
  for (ColorDepth depth : {ColorDepth::Eight, ColorDepth::Sixteen, ColorDepth::Palette, ColorDepth::Direct}) {
    int best[16];
    for (int c = 0; c < 16; ++c) best[c] = BestDistance(Vga(depth == ColorDepth::Eight ? c & 7 : c), depth);
    for (int a = 0; a < 128; ++a) {
      auto s = dv::StyleFor(static_cast<std::uint8_t>(a), depth);
      auto blinking = dv::StyleFor(static_cast<std::uint8_t>(a | 0x80), depth);
      EXPECT_TRUE(blinking.blink);
      EXPECT_FALSE(s.blink);
      EXPECT_EQ(blinking.fg, s.fg);
      EXPECT_EQ(blinking.bg, s.bg);
      EXPECT_EQ(blinking.bold, s.bold);
      const int fg = a & 15, bg = (a >> 4) & 7;
      EXPECT_EQ(Distance(Shown(s.fg, depth), Vga(depth == ColorDepth::Eight ? fg & 7 : fg)), best[fg]) << a;
      EXPECT_EQ(Distance(Shown(s.bg, depth), Vga(bg)), best[bg]) << a;
      EXPECT_EQ(s.bold, depth == ColorDepth::Eight && (a & 8) != 0) << a;
      EXPECT_FALSE(s.reverse);
    }
  }
  auto mono = dv::StyleFor(0x1F, ColorDepth::None);
  EXPECT_TRUE(mono.bold);
  EXPECT_TRUE(mono.reverse);
  EXPECT_FALSE(dv::StyleFor(0x07, ColorDepth::None).reverse);
}

}  // namespace
