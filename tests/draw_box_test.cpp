// Boxes and the box error report on the in-memory host.
#include <gtest/gtest.h>

#include <string>

#include "console/ConsoleError.h"
#include "console/DrawBox.h"
#include "console/ScreenRoutines.h"
#include "console/TextConsole.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

std::string Times(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

class DrawBoxTest : public ::testing::Test {
 protected:
  DrawBoxTest() {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }
  std::string Row(int row, int first = 1, int last = 80) const {
    return dvtest::RowText(console.Cells(), row, first, last);
  }
  std::string Dump(int firstRow, int lastRow, int firstColumn = 1, int lastColumn = 80) const {
    return dvtest::DumpScreen(console.Cells(), firstRow, lastRow, firstColumn, lastColumn);
  }

  MemoryHost host;
  TextConsole console{host};
};

TEST_F(DrawBoxTest, ThreeStyles) {
  DrawBox(console, 2, 2, 8, 5, 1, 15, 1);
  DrawBox(console, 10, 2, 16, 5, 2, 4, 0);
  DrawBox(console, 18, 2, 24, 5, 3, 31, 4);  // blinking bright white on red
  EXPECT_TRUE(dvtest::MatchesGolden(Dump(1, 6, 1, 25), "draw_box_styles"));
  EXPECT_EQ(console.Attribute(), 0xCF);   // the box's colours stay current
  EXPECT_EQ(console.CursorColumn(), 25);  // right of the bottom-right corner
  EXPECT_EQ(console.CursorRow(), 5);
}

TEST_F(DrawBoxTest, SmallestAndTwoColumnBoxes) {
  DrawBox(console, 1, 1, 2, 2, 1, 7, 0);  // four corners only
  DrawBox(console, 5, 1, 6, 4, 2, 7, 0);  // side rows with nothing between
  EXPECT_EQ(Row(1, 1, 7), "┌┐  ╔╗ ");
  EXPECT_EQ(Row(2, 1, 7), "└┘  ║║ ");
  EXPECT_EQ(Row(3, 1, 7), "    ║║ ");
  EXPECT_EQ(Row(4, 1, 7), "    ╚╝ ");
  EXPECT_EQ(Row(5, 1, 7), "       ");
}

TEST_F(DrawBoxTest, FullScreenBoxScrollsNothing) {
  DrawBox(console, 1, 1, 80, 50, 3, 15, 1);
  EXPECT_EQ(Row(1), Times("▄", 80));
  for (int r = 2; r <= 49; ++r) ASSERT_EQ(Row(r), "▌" + std::string(78, ' ') + "▐") << "row " << r;
  EXPECT_EQ(Row(50), Times("▀", 80));
  for (int r = 1; r <= 50; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.CellAt(c, r).attr, 0x1F) << c << "," << r;
  EXPECT_EQ(console.CursorColumn(), 81);  // pending wrap after the last corner
  EXPECT_EQ(console.CursorRow(), 50);
}

TEST_F(DrawBoxTest, BoxOverTextKeepsOnlyWhatIsOutside) {
  for (int r = 1; r <= 6; ++r) PrintAt(console, "abcdefghijklmnop", 1, r, 7, 0);
  DrawBox(console, 3, 2, 9, 5, 1, 0, 0);  // black on black: an invisible frame
  DrawBox(console, 11, 3, 14, 6, 2, 14, 1);
  EXPECT_TRUE(dvtest::MatchesGolden(Dump(1, 6, 1, 17), "draw_box_over_text"));
}

// Counts are rounded from the reals, as the console rounds: 3.5 - 1 is 2.5,
// which gives 2 edge characters and 2 blanks, while the right corner is at 4.
TEST_F(DrawBoxTest, CountsRoundedFromTheReals) {
  DrawBox(console, 1, 1, 3.5f, 3, 1, 7, 0);
  EXPECT_EQ(Row(1, 1, 5), "┌─ ┐ ");
  EXPECT_EQ(Row(2, 1, 5), "│  │ ");
  EXPECT_EQ(Row(3, 1, 5), "└─ ┘ ");
}

// Places are reals too: 2.5 stands for column 2, 3.5 for row 4.
TEST_F(DrawBoxTest, RealsRoundHalfToEven) {
  struct Case {
    float in;
    int out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {1.4f, 1}, {1.6f, 2}, {-1.5f, -2}, {0.5f, 0}, {79.5f, 80}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;

  DrawBox(console, 2.5f, 3.5f, 5, 5, 1, 7, 0);
  EXPECT_EQ(Row(3, 1, 6), "      ");
  EXPECT_EQ(Row(4, 1, 6), " ┌─ ┐ ");
  EXPECT_EQ(Row(5, 1, 6), " └─ ┘ ");
}

struct BadBox {
  float left, top, right, bottom, style, fg, bg;
  const char* report;
};
void PrintTo(const BadBox& c, std::ostream* os) { *os << c.report; }

class BadCalls : public ::testing::TestWithParam<BadBox> {};

TEST_P(BadCalls, ReportAndDrawNothing) {
  const BadBox& c = GetParam();
  MemoryHost h;
  TextConsole con(h);
  con.SetScreenSize(80, 50);
  con.ClearScreen();
  PrintAt(con, "", 1, 20, 14, 0);
  const CellGrid before = con.Cells();
  EXPECT_THROW(DrawBox(con, c.left, c.top, c.right, c.bottom, c.style, c.fg, c.bg), BoxErrorEnd);
  std::string report = c.report;
  EXPECT_EQ(dvtest::RowText(con.Cells(), 20, 1, static_cast<int>(report.size())), report);
  EXPECT_EQ(con.CellAt(1, 20).attr, 0x0E) << "in the current colours";
  for (int r = 1; r <= 50; ++r) {
    if (r == 20) continue;
    ASSERT_EQ(dvtest::RowText(con.Cells(), r), dvtest::RowText(before, r)) << "row " << r;
  }
  EXPECT_EQ(con.CursorColumn(), 1);  // after the line end
  EXPECT_EQ(con.CursorRow(), 21);
}

INSTANTIATE_TEST_SUITE_P(
    DrawBox, BadCalls,
    ::testing::Values(BadBox{5, 3, 5, 10, 1, 15, 1, "DRAWBOX ERROR: 5  3  5  10  1  15  1 "},  // left == right
                      BadBox{5, 3, 9, 3, 1, 15, 1, "DRAWBOX ERROR: 5  3  9  3  1  15  1 "},    // top == bottom
                      BadBox{9, 3, 5, 10, 1, 15, 1, "DRAWBOX ERROR: 9  3  5  10  1  15  1 "},  // inverted
                      BadBox{-3, 2, 10, 1, 1, 15, 1,
                             "DRAWBOX ERROR:-3  2  10  1  1  15  1 "},  // negative, in the sign position
                      BadBox{1, 1, 10, 10, 0, 15, 1, "DRAWBOX ERROR: 1  1  10  10  0  15  1 "},
                      BadBox{1, 1, 10, 10, 4, 15, 1, "DRAWBOX ERROR: 1  1  10  10  4  15  1 "},
                      BadBox{1, 1, 10, 10, 2.5f, 15, 1, "DRAWBOX ERROR: 1  1  10  10  2.5  15  1 "},
                      BadBox{1, 1, 10, 10, -1, -2, 0.5f, "DRAWBOX ERROR: 1  1  10  10 -1 -2  .5 "}));

// Each piece of the report obeys the fit rule on its own.
TEST_F(DrawBoxTest, ReportWrapsPieceByPiece) {
  PrintAt(console, "", 60, 5, 7, 0);
  EXPECT_THROW(DrawBox(console, 5, 3, 5, 10, 1, 15, 1), BoxErrorEnd);
  EXPECT_EQ(Row(5, 55, 80), "     DRAWBOX ERROR: 5  3  ");
  EXPECT_EQ(Row(6, 1, 20), " 5  10  1  15  1    ");
  PrintAt(console, "", 70, 8, 7, 0);  // the title itself moves
  EXPECT_THROW(DrawBox(console, 1, 1, 1, 1, 9, 7, 0), BoxErrorEnd);
  EXPECT_EQ(Row(8, 60, 80), std::string(21, ' '));
  EXPECT_EQ(Row(9, 1, 40), "DRAWBOX ERROR: 1  1  1  1  9  7  0      ");
}

// Off the screen: the console error when the piece is placed; earlier pieces stay.
TEST_F(DrawBoxTest, EdgeOffTheScreenIsTheConsoleError) {
  try {
    DrawBox(console, 10, 45, 20, 51, 1, 7, 0);
    ADD_FAILURE() << "accepted";
  } catch (const ConsoleError&) {
  }
  EXPECT_EQ(Row(45, 9, 21), " ──────────  ");
  for (int r = 46; r <= 50; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << r;

  PrintAt(console, "", 1, 1, 7, 0);
  const CellGrid before = console.Cells();
  EXPECT_THROW(DrawBox(console, 0, 5, 10, 8, 1, 7, 0), ConsoleError);  // the very first piece
  EXPECT_EQ(console.Cells(), before);
}

}  // namespace
}  // namespace dv
