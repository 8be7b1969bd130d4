// The painter with made-up terminal descriptions: the cases real terminfo
// entries on this machine do not reach (no background colour erase, a
// terminal that wraps at once on its last cell, no safe moves while bold).
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/screen/TerminalPainter.h"
#include "support/TestSupport.h"

namespace {

using dv::Cell;
using dv::CellGrid;
using dv::CellIndex;
using dv::CursorView;
using dv::TerminalCaps;
using dv::TerminalPainter;

std::string Csi(int n, char f) { return "\x1b[" + std::to_string(n) + f; }

// An ANSI terminal with 16 colours: colour c is "\e[3<c>m" / "\e[4<c>m"
// (bright ones "\e[9<c>m"), so the bytes are easy to read.
TerminalCaps Ansi() {
  TerminalCaps caps;
  caps.cup = [](int r, int c) { return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"; };
  caps.cuf = [](int n) { return Csi(n, 'C'); };
  caps.hpa = [](int n) { return Csi(n + 1, 'G'); };
  caps.ech = [](int n) { return Csi(n, 'X'); };
  caps.home = "\x1b[H";
  caps.cr = "\r";
  caps.cuf1 = "\x1b[C";
  caps.cub1 = "\b";
  caps.down = "\n";
  caps.nextLine = "\r\n";
  caps.clear = "\x1b[H\x1b[2J";
  caps.el = "\x1b[K";
  caps.sgr0 = "\x1b[m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.boldOff = "\x1b[22m";
  caps.blinkOff = "\x1b[25m";
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?25h";
  caps.rmam = "\x1b[?7l";
  caps.smam = "\x1b[?7h";
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int c = 0; c < 16; ++c) {
    caps.fg[static_cast<std::size_t>(c)] = "\x1b[" + std::to_string((c & 8 ? 90 : 30) + ansi[c & 7]) + "m";
    if (c < 8) caps.bg[static_cast<std::size_t>(c)] = "\x1b[" + std::to_string(40 + ansi[c]) + "m";
  }
  caps.am = caps.xenl = caps.bce = caps.msgr = true;
  return caps;
}

std::array<dv::GlyphBytes, 256> AsciiGlyphs() {
  std::array<dv::GlyphBytes, 256> g{};
  for (int c = 33; c < 127; ++c) g[static_cast<std::size_t>(c)].bytes = std::string(1, static_cast<char>(c));
  return g;
}

std::string Paint(const TerminalCaps& caps, const CellGrid& first, const CellGrid& second) {
  TerminalPainter p;
  p.Setup(caps, dv::ColorDepth::Sixteen, AsciiGlyphs());
  p.AssumePlain();
  p.AssumeCursorHidden();
  p.Paint(first, CursorView{});
  return p.Paint(second, CursorView{});
}

TEST(TerminalPainter, FirstFrameByTheTerminalsAbilities) {
  CellGrid g = dvtest::BlankGrid();
  dvtest::PutText(g, 1, 1, "AB", 0x1F);
  dvtest::PutText(g, 80, 50, "Z", 0x4F);
  struct Case {
    const char* what;
    void (*change)(TerminalCaps&);
    std::string expected;
  };
  const Case cases[] = {
      {"erase in the background colour, auto-wrap switched off for the last cell", [](TerminalCaps&) {},
       "\x1b[40m\x1b[H\x1b[2J\x1b[97;44mAB\x1b[50;80H\x1b[41m\x1b[?7lZ\x1b[?7h"},
      {"wrap held back at the margin: the last cell written as it is", [](TerminalCaps& c) { c.rmam = c.smam = ""; },
       "\x1b[40m\x1b[H\x1b[2J\x1b[97;44mAB\x1b[50;80H\x1b[41mZ"},
      {"wrap at once and no way to stop it: the last cell left alone, nothing scrolls",
       [](TerminalCaps& c) {
         c.rmam = c.smam = "";
         c.xenl = false;
       },
       "\x1b[40m\x1b[H\x1b[2J\x1b[97;44mAB"},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = Ansi();
    c.change(caps);
    TerminalPainter p;
    p.Setup(caps, dv::ColorDepth::Sixteen, AsciiGlyphs());
    p.AssumePlain();
    p.AssumeCursorHidden();
    EXPECT_EQ(p.Paint(g, CursorView{}), c.expected) << c.what;
    EXPECT_EQ(p.Paint(g, CursorView{}), "") << c.what;
  }
}

// Without background colour erase a cleared cell has the terminal's own
// colours, so every cell is written, blanks included.
TEST(TerminalPainter, NoBackgroundEraseWritesEveryCell) {
  TerminalCaps caps = Ansi();
  caps.bce = false;
  TerminalPainter p;
  p.Setup(caps, dv::ColorDepth::Sixteen, AsciiGlyphs());
  p.AssumePlain();
  p.AssumeCursorHidden();
  std::string out = p.Paint(dvtest::BlankGrid(), CursorView{});
  EXPECT_EQ(out.find("\x1b[40m\x1b[H\x1b[2J"), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 50);
  EXPECT_EQ(out.find('X'), std::string::npos) << "no erase either";
}

TEST(TerminalPainter, MotionAndAttributes) {
  CellGrid a = dvtest::BlankGrid();
  dvtest::PutText(a, 1, 3, "0123456789", 0x07);
  struct Case {
    const char* what;
    void (*edit)(CellGrid&);
    std::string expected;
  };
  const Case cases[] = {
      // From after column 10 of row 3: the cells passed over are written
      // again where that is cheaper than a motion.
      {"gap written again",
       [](CellGrid& g) { dvtest::PutText(g, 2, 3, "x", 0x07), dvtest::PutText(g, 5, 3, "y", 0x07); }, "\r0x23y"},
      {"back to the row's start, then a long jump",
       [](CellGrid& g) { dvtest::PutText(g, 1, 3, "x", 0x07), dvtest::PutText(g, 60, 3, "y", 0x07); }, "\rx\x1b[58Cy"},
      {"down in the same column", [](CellGrid& g) { dvtest::PutText(g, 11, 4, "x", 0x07); }, "\nx"},
      {"next row's start", [](CellGrid& g) { dvtest::PutText(g, 1, 4, "x", 0x07); }, "\n\rx"},
      {"bold off without a reset",
       [](CellGrid& g) { dvtest::PutText(g, 1, 5, "B", 0x0F), dvtest::PutText(g, 2, 5, "n", 0x07); },
       "\n\n\r\x1b[97mB\x1b[37mn"},
      {"blink on and off",
       [](CellGrid& g) { dvtest::PutText(g, 1, 5, "B", 0x87), dvtest::PutText(g, 2, 5, "n", 0x07); },
       "\n\n\r\x1b[5mB\x1b[25mn"},
      {"a blank changes its background only", [](CellGrid& g) { dvtest::PutText(g, 11, 3, " ", 0x1E); }, "\x1b[44m "},
  };
  for (const Case& c : cases) {
    CellGrid b = a;
    c.edit(b);
    EXPECT_EQ(Paint(Ansi(), a, b), c.expected) << c.what;
  }
  // No off codes: a reset, then the colours again. Not safe to move while
  // bold: a reset first.
  CellGrid b = a;
  dvtest::PutText(b, 1, 5, "B", 0x87);
  dvtest::PutText(b, 2, 5, "n", 0x07);
  TerminalCaps plain = Ansi();
  plain.blinkOff = "";
  EXPECT_EQ(Paint(plain, a, b), "\n\n\r\x1b[5mB\x1b[m\x1b[37;40mn");
  plain.msgr = false;
  CellGrid c = a;
  dvtest::PutText(c, 1, 5, "B", 0x87);
  dvtest::PutText(c, 1, 7, "m", 0x07);
  EXPECT_EQ(Paint(plain, a, c), "\n\n\r\x1b[5mB\x1b[m\n\n\b\x1b[37;40mm");
}

// Handing the terminal back: one reset when anything the pen set is still
// on, one attribute being enough. A terminal without colours, so that no
// colour counts as on.
TEST(TerminalPainter, TheEndResetsWhenAnyAttributeIsStillOn) {
  TerminalCaps caps = Ansi();
  caps.reverse = "\x1b[7m";
  caps.smacs = "\x1b(0";
  caps.rmacs = "\x1b(B";
  caps.sgr0 = "\x1b(B\x1b[m";
  caps.sgr0EndsAcs = true;
  auto glyphs = AsciiGlyphs();
  glyphs[0xC4] = dv::GlyphBytes{"q", true};
  struct Case {
    const char* what;
    Cell last;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing on", Cell{'A', 0x07}, ""},
      {"reverse only", Cell{'A', 0x70}, "\x1b(B\x1b[m"},
      {"the line-drawing set only", Cell{0xC4, 0x07}, "\x1b(B\x1b[m"},
  };
  for (const Case& c : cases) {
    TerminalPainter p;
    p.Setup(caps, dv::ColorDepth::None, glyphs);
    p.AssumePlain();
    p.AssumeCursorHidden();
    CellGrid g = dvtest::BlankGrid();
    g[static_cast<std::size_t>(CellIndex(1, 1))] = c.last;
    p.Paint(g, CursorView{});
    EXPECT_EQ(dvtest::Escaped(p.Finish()), dvtest::Escaped(c.expected)) << c.what;
  }
}

// Visibility and shape are one rule: the cursor shown, then its shape, each
// time it comes back into view, since showing it may reset the shape; a
// change of shape alone sends the shape alone; out of view it is hidden.
TEST(TerminalPainter, TheCursorShownAndShaped) {
  TerminalCaps caps = Ansi();
  caps.cursorShape = {"<under>", "<block>"};
  TerminalPainter p;
  p.Setup(caps, dv::ColorDepth::Sixteen, AsciiGlyphs());
  p.AssumePlain();
  p.AssumeCursorHidden();
  const CellGrid g = dvtest::BlankGrid();
  const CursorView under{5, 3, true, dv::CursorShape::Underline};
  const CursorView block{5, 3, true, dv::CursorShape::HalfBlock};
  p.Paint(g, CursorView{});
  struct Step {
    CursorView cursor;
    std::string sent;
    bool shown;
  };
  const Step steps[] = {
      {under, "\x1b[3;5H\x1b[?25h<under>", true},
      {under, "", true},
      {block, "<block>", true},
      {CursorView{}, "\x1b[?25l", false},
      {block, "\x1b[?25h<block>", true},
      {CursorView{81, 3, true, dv::CursorShape::Underline}, "\x1b[?25l", false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(dvtest::Escaped(p.Paint(g, s.cursor)), dvtest::Escaped(s.sent));
    EXPECT_EQ(p.CursorShown(), s.shown);
  }
  p.Forget();
  EXPECT_EQ(dvtest::Escaped(p.Paint(g, block)), dvtest::Escaped("\x1b[3;5H\x1b[?25h<block>")) << "after others wrote";
}

}  // namespace
