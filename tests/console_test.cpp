// The console's write rules, colours and argument checks on the in-memory host.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "console/ConsoleError.h"
#include "console/Cp437.h"
#include "console/ScreenRoutines.h"
#include "console/TextConsole.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

// Gives each test a blank 80 by 50 console on an in-memory host of its own; rows are then compared
// as plain text.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }
  std::string Row(int row) const { return dvtest::RowText(console.Cells(), row); }
  static std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

  // Declared before the console, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  MemoryHost host;
  TextConsole console{host};
};

// Writing column 80 leaves the cursor at 81 with the wrap still pending, so filling the very last
// cell costs no row; a cursor move then drops that wrap.
TEST_F(ConsoleTest, LastCellOfScreenScrollsNothing) {
  PrintAt(console, "T", 1, 1, 7, 0);
  PrintAt(console, "Z", 80, 50, 7, 0);
  EXPECT_EQ(console.CursorColumn(), 81);  // pending wrap
  EXPECT_EQ(console.CellAt(80, 50).ch, 'Z');
  EXPECT_EQ(console.CellAt(1, 1).ch, 'T');
  console.MoveCursor(1, 1);  // ends the pending wrap without a scroll
  EXPECT_EQ(console.CellAt(1, 1).ch, 'T');
  EXPECT_EQ(console.CursorColumn(), 1);
}

// Rows 1 to 49 scroll while row 50 stays put: the full row goes from 49 to 48, row 49 turns blank
// and "bottom line" is untouched.
TEST_F(ConsoleTest, FullRowOn49ScrollsOnlyAtLineEnd) {
  PrintAt(console, "top", 1, 1, 7, 0);
  PrintAt(console, "bottom line", 1, 50, 7, 0);
  std::string full(80, 'x');
  PrintAt(console, full, 1, 49, 7, 0);
  EXPECT_EQ(Row(1).substr(0, 3), "top");
  console.LineEnd();  // pending wrap: moves down once, which scrolls
  EXPECT_EQ(Row(1).substr(0, 3), Blanks(3));
  EXPECT_EQ(Row(48), full);
  EXPECT_EQ(Row(49), Blanks(80));
  EXPECT_EQ(Row(50).substr(0, 11), "bottom line");
  EXPECT_EQ(console.CursorRow(), 49);
  EXPECT_EQ(console.CursorColumn(), 1);
}

// What the line editor asks: where the next character goes (taking a pending
// wrap there, with the scroll a write would make), a settable pending wrap,
// and the scroll count that tells where an earlier cell has moved.
TEST_F(ConsoleTest, NextCellPendingWrapAndScrollCount) {
  // From row 49 the wrap scrolls and lands on 49 again. From row 50 it also scrolls and lands on
  // 49, since wrapped text does not go on in row 50.
  struct Case {
    int row;
    CellPlace next;
    std::uint64_t scrolls;
  } cases[] = {{20, {1, 21}, 0}, {48, {1, 49}, 0}, {49, {1, 49}, 1}, {50, {1, 49}, 1}};
  for (const Case& c : cases) {
    // A console of its own for each case, so that the scroll count starts at zero.
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    PrintAt(con, "mark", 1, 10, 7, 0);
    con.MoveCursorAfter(80, c.row);
    EXPECT_EQ(con.CursorColumn(), 81) << "row " << c.row;
    EXPECT_EQ(con.ScrollCount(), 0u) << "row " << c.row;
    EXPECT_EQ(con.ToNextCell(), c.next) << "row " << c.row;
    // The first call has used up the pending wrap, so asking again must neither move nor scroll.
    EXPECT_EQ(con.ToNextCell(), c.next) << "row " << c.row << ", taken once";
    EXPECT_EQ(con.ScrollCount(), c.scrolls) << "row " << c.row;
    // After one scroll the mark is on row 10 - 1 = 9; without one it is still on 10.
    const int markRow = TextConsole::RowAfterScrolls(10, con.ScrollCount());
    EXPECT_EQ(dvtest::RowText(con.Cells(), markRow, 1, 4), "mark") << "row " << c.row;
  }
  console.MoveCursorAfter(5, 7);
  EXPECT_EQ(console.ToNextCell(), (CellPlace{6, 7}));
  EXPECT_THROW(console.MoveCursorAfter(81, 7), ConsoleError);
  EXPECT_THROW(console.MoveCursorAfter(5, 51), ConsoleError);
  // Row 50 is outside the scrolled area and keeps its number, 49 - 3 gives 46, and a row pushed
  // off the top gives 0.
  EXPECT_EQ(TextConsole::RowAfterScrolls(50, 3), 50);
  EXPECT_EQ(TextConsole::RowAfterScrolls(49, 3), 46);
  EXPECT_EQ(TextConsole::RowAfterScrolls(2, 3), 0);
}

// Ten characters from column 75 would end at 84, so the whole text starts on the next row instead;
// from 71 they end exactly at 80 and stay.
TEST_F(ConsoleTest, FitRuleMovesTextThatDoesNotFit) {
  PrintAt(console, "0123456789", 75, 3, 7, 0);
  EXPECT_EQ(Row(3), Blanks(80));
  EXPECT_EQ(Row(4).substr(0, 10), "0123456789");
  PrintAt(console, "0123456789", 71, 6, 7, 0);
  EXPECT_EQ(Row(6).substr(70), "0123456789");
  EXPECT_EQ(console.CursorColumn(), 81);
  EXPECT_EQ(console.CursorRow(), 6);
}

TEST_F(ConsoleTest, LongTextFromColumnOneWrapsAndRow50ScrollsTextArea) {
  PrintAt(console, std::string(100, 'a'), 1, 10, 7, 0);  // longer than a row: not moved
  EXPECT_EQ(Row(10), std::string(80, 'a'));
  EXPECT_EQ(Row(11).substr(0, 21), std::string(20, 'a') + " ");
  PrintAt(console, "keep", 1, 1, 7, 0);
  PrintAt(console, "AB", 80, 50, 7, 0);  // fit rule: no room, next row from row 50 scrolls
  EXPECT_EQ(Row(1).substr(0, 4), Blanks(4));
  // The scroll has emptied row 49, and the moved text starts there; row 50 stays blank.
  EXPECT_EQ(Row(49).substr(0, 2), "AB");
  EXPECT_EQ(Row(50), Blanks(80));
}

// Scrolling spares row 50, but clearing must cover it too. Colour 4 on 1 gives 0x14, the
// background in the high half.
TEST_F(ConsoleTest, ClearScreenBlanksAllRowsInCurrentColours) {
  PrintAt(console, "x", 5, 50, 7, 0);
  console.SetColor(4, 1);
  console.ClearScreen();
  for (int r = 1; r <= 50; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.CellAt(c, r), (Cell{' ', 0x14})) << c << "," << r;
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
}

// The background's low three bits go to bits 4 to 6, and a foreground of 16 or more sets bit 7: 20
// on 9 is 0x80 + 0x10 + 0x04 = 0x94.
TEST_F(ConsoleTest, ColourAttributes) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  } cases[] = {{7, 0, 0x07}, {15, 1, 0x1F}, {20, 9, 0x94}, {31, 15, 0xFF}, {16, 8, 0x80}, {4, 0, 0x04}};
  for (const auto& c : cases) {
    PrintAt(console, "#", 1, 1, c.fg, c.bg);
    EXPECT_EQ(console.CellAt(1, 1).attr, c.attr) << c.fg << " on " << c.bg;
  }
}

// The accepted ranges are columns 1 to 80, rows 1 to 50, foregrounds 0 to 31 and backgrounds 0 to
// 15. A refused call must throw before it changes the cursor row, the colour or the cell.
TEST_F(ConsoleTest, BadArgumentsAreTheConsoleError) {
  console.MoveCursor(1, 50);  // row 50 is fine
  struct Case {
    const char* what;
    int a, b;
    bool move;
  } cases[] = {{"row 0", 1, 0, true},      {"row 51", 1, 51, true},   {"column 0", 0, 1, true},
               {"column 81", 81, 1, true}, {"negative", -1, 5, true}, {"fg 32", 32, 0, false},
               {"bg 16", 7, 16, false},    {"fg -1", -1, 0, false},   {"bg 256", 7, 256, false}};
  for (const auto& c : cases) {
    Cell before = console.CellAt(1, 50);
    try {
      if (c.move)
        console.MoveCursor(c.a, c.b);
      else
        console.SetColor(c.a, c.b);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ConsoleError&) {
    }
    EXPECT_EQ(console.CursorRow(), 50) << c.what;
    EXPECT_EQ(console.Attribute(), 0x07) << c.what;
    EXPECT_EQ(console.CellAt(1, 50), before);
  }
}

// The position and colour take effect even with nothing to write, so later output starts from
// them.
TEST_F(ConsoleTest, PrintAtEmptyTextOnlyMovesAndColours) {
  PrintAt(console, "", 10, 20, 4, 1);
  EXPECT_EQ(console.CursorColumn(), 10);
  EXPECT_EQ(console.CursorRow(), 20);
  EXPECT_EQ(console.Attribute(), 0x14);
  EXPECT_EQ(Row(20), Blanks(80));
}

// The refusal comes before the host's screen is opened, so the count of opens stays 0.
TEST(ConsoleScreenSize, FailsWhenDisplayCannotShow80x50) {
  MemoryHost host;
  host.can80x50 = false;
  TextConsole console(host);
  EXPECT_THROW(console.SetScreenSize(80, 50), ConsoleError);
  EXPECT_FALSE(host.ScreenOpen());
  EXPECT_EQ(host.opens, 0);
}

// The scripted keys arrive only with the one wait inside ReadKey, so the first poll finds nothing
// and later polls find the rest. Key{0, 0} is a key like the others, distinct from the empty
// result.
TEST(ConsoleKeys, PollKeyTakesTheKeysInOrderAndNeverWaits) {
  MemoryHost host;
  TextConsole console(host);
  host.PressAll({Key{0, 72}, Key{'H', 35}, Key{0, 0}});
  EXPECT_EQ(console.PollKey(), std::nullopt);  // nothing typed yet: at once
  EXPECT_EQ(console.ReadKey(), (Key{0, 72}));
  EXPECT_EQ(console.PollKey(), (Key{'H', 35}));
  EXPECT_EQ(console.PollKey(), (Key{0, 0}));
  EXPECT_EQ(console.PollKey(), std::nullopt);
  EXPECT_EQ(host.waits, 1);
}

// Characters as the published code page 437 mapping gives them, written out
// apart from the program's table.
TEST(Cp437, TypedCharactersGiveTheirCodes) {
  const struct {
    char32_t typed;
    std::optional<std::uint8_t> code;
  } cases[] = {
      {U'A', 0x41},
      {U'~', 0x7E},
      {U'\u00C7', 0x80},  // Ç
      {U'\u00A2', 0x9B},  // ¢
      {U'\u2591', 0xB0},  // ░
      {U'\u2554', 0xC9},  // ╔
      {U'\u2588', 0xDB},  // █
      {U'\u00DF', 0xE1},  // ß
      {U'\u00B5', 0xE6},  // µ
      {U'\u00B0', 0xF8},  // °
      {U'\u00B7', 0xFA},  // ·
      {U'\u00A0', 0xFF},  // the no-break space
      // The glyphs of the control codes are shown, not typed.
      {U'\u263A', std::nullopt},  // ☺, the glyph of code 1
      {U'\u2302', std::nullopt},  // ⌂, the glyph of code 127
      {U'\u0085', std::nullopt},  // a C1 control
      {U'\u20AC', std::nullopt},  // €, not in the code page
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437FromUnicode(c.typed), c.code) << std::hex << std::uint32_t{c.typed};
}

}  // namespace
}  // namespace dv
