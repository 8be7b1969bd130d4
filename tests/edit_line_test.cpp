// The line editor driven by scripted keys on the in-memory host: the line it
// returns, the echo on the screen, the bell, the cursor and the break stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ConsoleError.h"
#include "console/EditLine.h"
#include "console/ScreenRoutines.h"
#include "console/TextConsole.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

// One batch of keys: typed ahead all at once.
using Batch = std::vector<Key>;

Batch T(std::string_view text) {
  Batch b;
  for (char c : text) b.push_back(Key{static_cast<std::uint8_t>(c), 0});
  return b;
}
Batch X(std::uint8_t scan) { return {Key{0, scan}}; }

constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81,
                       kIns = 82, kDel = 83, kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134, kCtrlLeft = 115,
                       kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132, kAltX = 45;

class EditLineTest : public ::testing::Test {
 protected:
  EditLineTest() {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }
  void Script(const std::vector<Batch>& batches) {
    for (const Batch& b : batches) host.PressAll(b);
  }
  std::string Run(const std::vector<Batch>& batches, int column = 1, int row = 1) {
    SetPosColor(console, column, row, 15, 1);
    Script(batches);
    return EditLine(console);
  }
  std::string Row(int row, int first = 1, int last = 80) const {
    return dvtest::RowText(console.Cells(), row, first, last);
  }

  MemoryHost host;
  TextConsole console{host};
};

// Every key of the table, ending each script with Enter. Marker characters
// typed after a move show where the edit position went.
TEST_F(EditLineTest, KeyTable) {
  struct Case {
    const char* what;
    std::vector<Batch> keys;
    std::string line;
    int bells = 0;
  } cases[] = {
      {"characters", {T("a1 ~")}, "a1 ~"},
      {"codes 128 to 255", {T("\x80\xe9\xff")}, "\x80\xe9\xff"},
      {"control characters entered as text",
       {T("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a")},
       "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
      {"overwrite is the starting mode", {T("abcd"), X(kHome), T("XY")}, "XYcd"},
      {"overwrite past the end appends", {T("abcd"), X(kLeft), T("XYZ")}, "abcXYZ"},
      {"Ins inserts", {T("abcd"), X(kHome), X(kRight), X(kIns), T("XY")}, "aXYbcd"},
      {"Ctrl+R inserts", {T("abcd"), X(kHome), T("\x12XY")}, "XYabcd"},
      {"Ins twice overwrites", {T("abcd"), X(kHome), X(kIns), X(kIns), T("X")}, "Xbcd"},
      {"Backspace", {T("abc\b")}, "ab"},
      {"Backspace in the middle", {T("abc"), X(kLeft), T("\bX")}, "aX"},
      {"Backspace at the first position deletes under the cursor", {T("abc"), X(kHome), T("\b\bX")}, "X"},
      {"Backspace on an empty line", {T("\b")}, ""},
      {"Del", {T("abc"), X(kHome), X(kDel), T("X")}, "Xc"},
      {"Del after the last character", {T("abc"), X(kDel)}, "abc"},
      {"Left, and nothing at the first position", {T("abc"), X(kLeft), X(kLeft), X(kLeft), X(kLeft), T("X")}, "Xbc"},
      {"Ctrl+]", {T("abc\x1dX")}, "abX"},
      {"Right in the line", {T("abc"), X(kHome), X(kRight), T("X")}, "aXc"},
      {"Right at the end adds a blank", {T("ab"), X(kRight)}, "ab "},
      {"Ctrl+Backslash at the end adds a blank", {T("ab\x1c\x1cX")}, "ab  X"},
      {"Home and Ctrl+K", {T("abc"), X(kHome), T("X\x0bY")}, "Ybc"},
      {"End and Ctrl+N", {T("abc"), X(kHome), X(kEnd), T("X\x0bY\x0eZ")}, "YbcXZ"},
      {"Ctrl+Left to the start of the word", {T("one two  three"), X(kCtrlLeft), T("X")}, "one two  Xhree"},
      {"Ctrl+Left over blanks to the previous word", {T("one two  three"), X(kCtrlLeft), T("\x02X")}, "one Xwo  three"},
      {"Ctrl+Left from inside a word", {T("one two"), X(kLeft), X(kCtrlLeft), T("X")}, "one Xwo"},
      {"Ctrl+B to the first position", {T("  ab.c"), T("\x02\x02\x02\x02X")}, "X ab.c"},
      {"Ctrl+Right to the next word", {T("one two  three"), X(kHome), X(kCtrlRight), T("X")}, "one Xwo  three"},
      {"Ctrl+F over several blanks", {T("one two  three"), X(kHome), T("\x06\x06X")}, "one two  Xhree"},
      {"Ctrl+Right past the last word", {T("one two"), X(kHome), X(kCtrlRight), X(kCtrlRight), T("X")}, "one twoX"},
      {"only letters and digits make words", {T("a9.b\xe9_c"), X(kHome), X(kCtrlRight), T("X")}, "a9.X\xe9_c"},
      {"non-word characters after the word", {T("a9.b\xe9_c"), X(kHome), T("\x06\x06X")}, "a9.b\xe9_X"},
      // Each one-character word counts: the digits and letters at the ends of their ranges.
      {"Ctrl+Left over the words 0 9 A Z a z",
       {T("x 0 9 A Z a z x"), X(kCtrlLeft), X(kCtrlLeft), X(kCtrlLeft), X(kCtrlLeft), X(kCtrlLeft), X(kCtrlLeft),
        X(kCtrlLeft), T("X")},
       "x X 9 A Z a z x"},
      {"Ctrl+F over the words 0 9 A Z a z",
       {T("x 0 9 A Z a z x"), X(kHome), T("\x06\x06\x06\x06\x06\x06\x06X")},
       "x 0 9 A Z a z X"},
      {"Ctrl+End", {T("abcdef"), X(kHome), X(kRight), X(kRight), X(kCtrlEnd), T("X")}, "abX"},
      {"Ctrl+E", {T("abcdef"), X(kLeft), T("\x05")}, "abcde"},
      {"Esc erases and goes on", {T("abc\x1bxy")}, "xy"},
      {"Ctrl+U erases", {T("abc"), X(kLeft), T("\x15X")}, "X"},
      {"Tab to 8", {T("\tx")}, "        x"},
      {"Tab from 3", {T("abc\tx")}, "abc     x"},
      {"Tab from 8 to 16", {T("abcdefgh\tx")}, "abcdefgh        x"},
      {"Tab overwrites in overwrite mode", {T("abcdefghij"), X(kHome), X(kRight), T("\tX")}, "a       Xj"},
      {"Tab inserts in insert mode", {T("abc"), X(kHome), X(kIns), T("\t")}, "        abc"},
      {"Ctrl+J is ignored", {T("ab\nc")}, "abc"},
      {"F1 to F12 are ignored", {T("a"), X(kF1), X(kF10), X(kF11), X(kF12), X(60), X(64), T("b")}, "ab"},
      {"Ctrl+T does nothing",
       {T("a\x14"
          "b")},
       "ab"},
      {"keys that only ring",
       {T("a"), X(kUp), X(kDown), X(kCtrlHome), X(kCtrlPgDn), X(kPgUp), X(kPgDn), X(kCtrlPgUp), X(kAltX),
        T("\x07\x0c\x1e\x1f"
          "b")},
       "ab",
       12},
  };
  for (const auto& c : cases) {
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    con.ClearScreen();
    for (const Batch& b : c.keys) h.PressAll(b);
    h.Type("\r");
    EXPECT_EQ(EditLine(con), c.line) << c.what;
    EXPECT_EQ(h.bells, c.bells) << c.what;
  }
}

// The cursor shape at the wait after a key tells the mode that key left.
TEST_F(EditLineTest, KeysThatEndInsertMode) {
  struct Case {
    const char* what;
    Batch key;
    bool insertAfter;
  } cases[] = {
      {"Ctrl+J", T("\n"), false},
      {"Home", X(kHome), false},
      {"Ctrl+K", T("\x0b"), false},
      {"End", X(kEnd), false},
      {"Ctrl+N", T("\x0e"), false},
      {"Left", X(kLeft), false},
      {"Ctrl+]", T("\x1d"), false},
      {"Right", X(kRight), false},
      {"Ctrl+Backslash", T("\x1c"), false},
      {"Ctrl+Left", X(kCtrlLeft), false},
      {"Ctrl+B", T("\x02"), false},
      {"Ctrl+Right", X(kCtrlRight), false},
      {"Ctrl+F", T("\x06"), false},
      {"Ctrl+End", X(kCtrlEnd), false},
      {"Ctrl+E", T("\x05"), false},
      {"Esc", T("\x1b"), false},
      {"Ctrl+U", T("\x15"), false},
      {"Backspace", T("\b"), true},
      {"Del", X(kDel), true},
      {"Tab", T("\t"), true},
      {"a character", T("x"), true},
      {"F1", X(kF1), true},
      {"Up", X(kUp), true},
      {"Ctrl+T", T("\x14"), true},
      {"Ins", X(kIns), false},
  };
  for (const auto& c : cases) {
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    h.PressAll(T("abcd"));
    h.Press(Key{0, kLeft});
    h.Press(Key{0, kIns});
    h.PressAll(c.key);
    h.Type("\r");
    EditLine(con);
    if (h.frames.size() < 2) {
      ADD_FAILURE() << c.what << ": " << h.frames.size() << " waits";
      continue;
    }
    EXPECT_EQ(h.frames[h.frames.size() - 2].cursor.shape, CursorShape::HalfBlock) << c.what << " (after Ins)";
    EXPECT_EQ(h.frames.back().cursor.shape, c.insertAfter ? CursorShape::HalfBlock : CursorShape::Underline) << c.what;
  }
}

TEST_F(EditLineTest, EchoInCurrentColoursAndNoStaleCells) {
  // Each batch arrives after a wait, so each frame shows one step.
  std::string line = Run({T("abcdef"), X(kHome), X(kDel), X(kEnd), T("\b"), X(kHome), X(kRight), T("\x05"), T("xyz"),
                          T("\x1b"), T("ok\r")},
                         10, 5);
  EXPECT_EQ(line, "ok");
  const char* steps[] = {"abcdef   ", "abcdef   ", "bcdef    ", "bcdef    ", "bcde     ",
                         "bcde     ", "bcde     ", "b        ", "bxyz     ", "         "};
  ASSERT_GE(host.frames.size(), std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(dvtest::RowText(host.frames[i + 1].cells, 5, 10, 18), steps[i]) << "step " << i;
  EXPECT_EQ(Row(5, 9, 19), " ok        ");
  EXPECT_EQ(console.CellAt(10, 5).attr, 0x1F);
  EXPECT_EQ(console.CellAt(12, 5).attr, 0x1F);  // blanked in the line's colours too
}

TEST_F(EditLineTest, CursorShownOnlyWhileWaitingAndShapedByMode) {
  std::string line = Run({T("ab"), X(kIns), X(kLeft), T("c\r")}, 20, 7);
  EXPECT_EQ(line, "ac");              // Left ended insert mode
  ASSERT_EQ(host.frames.size(), 4u);  // before each of the four batches
  const CursorView want[] = {{20, 7, true, CursorShape::Underline},
                             {22, 7, true, CursorShape::Underline},
                             {22, 7, true, CursorShape::HalfBlock},
                             {21, 7, true, CursorShape::Underline}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(host.frames[i].cursor, want[i]) << "wait " << i;
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 8);
}

TEST_F(EditLineTest, LineLengthLimitAndTypeaheadGroups) {
  const std::string full(255, 'a');
  {  // the 256th character, also by Right and Tab
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    h.Type(full);
    h.Type("x");
    h.Press(Key{0, kRight});
    h.Type("\t");
    h.Type("\r");
    EXPECT_EQ(EditLine(con), full);
    EXPECT_EQ(h.bells, 3);
  }
  {  // overwriting inside a full line is fine
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    h.Type(full);
    h.Press(Key{0, kHome});
    h.Type("bc\r");
    EXPECT_EQ(EditLine(con), "bc" + full.substr(2));
    EXPECT_EQ(h.bells, 0);
  }
  {  // a group that does not fit is refused whole, with one bell
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    h.Type(std::string(250, 'a'));
    h.Type("0123456789");
    h.Type("vwxyz\r");
    EXPECT_EQ(EditLine(con), std::string(250, 'a') + "vwxyz");
    EXPECT_EQ(h.bells, 1);
  }
  {  // a paste of 300: groups of 16, the first 15 fit, the next three do not, the last 12 do
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    std::string paste;
    for (int i = 0; i < 300; ++i) paste += static_cast<char>('A' + i % 26);
    h.Type(paste + "\r");
    EXPECT_EQ(EditLine(con), paste.substr(0, 240) + paste.substr(288, 12));
    EXPECT_EQ(h.bells, 3);
    EXPECT_EQ(h.waits, 1);  // all of it came in one batch
  }
  {  // a group stops at the first key that is not text
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    h.Type(std::string(250, 'a'));
    h.PressAll({Key{'1', 0}, Key{'2', 0}, Key{'3', 0}, Key{0, kLeft}, Key{'4', 0}, Key{'5', 0}, Key{'6', 0},
                Key{'7', 0}, Key{'\r', 0}});
    EXPECT_EQ(EditLine(con), std::string(250, 'a') + "123");
    EXPECT_EQ(h.bells, 1);  // overwriting from the 3, "4567" would make 256
  }
}

TEST_F(EditLineTest, LineWrapsPastColumn80) {
  std::string line = Run({T("0123456789ABCDE"), X(kHome), T("xy\r")}, 70, 10);
  EXPECT_EQ(line, "xy23456789ABCDE");
  EXPECT_EQ(Row(10, 69, 80), " xy23456789A");
  EXPECT_EQ(Row(11, 1, 5), "BCDE ");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 12);  // below the second row
}

TEST_F(EditLineTest, LineEndingInColumn80LeavesCursorOneRowDown) {
  std::string line = Run({T("0123456789"), T("\r")}, 71, 5);
  EXPECT_EQ(line, "0123456789");
  // Position 10 is the cell after column 80: column 1 of the next row.
  EXPECT_EQ(host.frames.back().cursor, (CursorView{1, 6, true, CursorShape::Underline}));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(Row(6), std::string(80, ' '));
}

// The cell of edit position p is p cells after the line's first cell, along
// the rows as the text wraps: after column 80 comes column 1 of the next row,
// and from rows 49 and 50 the text area scrolls to make it. Left then shows
// the character in column 80, wherever it has moved; a line end takes the
// wrap only once.
TEST_F(EditLineTest, CursorAfterColumn80IsOnTheNextRow) {
  struct Case {
    int startRow;
    CursorView typed, left, right, z;  // where the cursor is shown at each wait
    int lastRow;                       // where the console cursor is after Enter
    int zRow;                          // the row that holds the Z at the end
    int scrolls;
  } cases[] = {
      {20, {1, 21}, {80, 20}, {1, 21}, {2, 21}, 22, 21, 0},
      {49, {1, 49}, {80, 48}, {1, 49}, {2, 49}, 49, 48, 2},
      {50, {1, 49}, {80, 50}, {1, 49}, {2, 49}, 49, 48, 2},
  };
  const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";  // 62
  for (const Case& c : cases) {
    const std::string what = "line on row " + std::to_string(c.startRow);
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    con.ClearScreen();
    PrintAt(con, "mark", 1, 30, 7, 0);
    SetPosColor(con, 19, c.startRow, 15, 0);
    h.Type(text);
    h.Press(Key{0, kLeft});
    h.Press(Key{0, kRight});
    h.Type("Z");
    h.Type("\r");
    EXPECT_EQ(EditLine(con), text + "Z") << what;
    EXPECT_EQ(h.frames.size(), 5u) << what;
    if (h.frames.size() != 5) continue;
    const CursorView* want[] = {&c.typed, &c.left, &c.right, &c.z};
    for (std::size_t i = 0; i < 4; ++i) {
      CursorView v = *want[i];
      v.visible = true;
      EXPECT_EQ(h.frames[i + 1].cursor, v) << what << ", wait " << i + 1;
    }
    EXPECT_EQ(con.CursorColumn(), 1) << what;
    EXPECT_EQ(con.CursorRow(), c.lastRow) << what;
    EXPECT_EQ(dvtest::RowText(con.Cells(), c.zRow, 1, 2), "Z ") << what;
    const int textRow = c.startRow == 50 ? 50 : c.zRow - 1;
    EXPECT_EQ(dvtest::RowText(con.Cells(), textRow, 19, 80), text) << what;
    EXPECT_EQ(dvtest::RowText(con.Cells(), 30 - c.scrolls, 1, 4), "mark") << what;
  }
}

// The break stop with the line ending in column 80: the cursor is after the
// line, and "*Break*" written there starts on the next row.
TEST_F(EditLineTest, BreakAfterALineEndingInColumn80) {
  for (int startRow : {20, 49, 50}) {
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    con.ClearScreen();
    SetPosColor(con, 71, startRow, 15, 0);
    h.Type("0123456789");
    h.Type("\x03");
    EXPECT_THROW(EditLine(con), BreakStop);
    con.PrintRaw("*Break*");
    const int breakRow = startRow == 20 ? 21 : 49;
    const int lineRow = startRow == 50 ? 50 : breakRow - 1;
    EXPECT_EQ(dvtest::RowText(con.Cells(), breakRow, 1, 8), "*Break* ") << "row " << startRow;
    EXPECT_EQ(dvtest::RowText(con.Cells(), lineRow, 71, 80), "0123456789") << "row " << startRow;
  }
}

TEST_F(EditLineTest, LineCutBackToColumn80LeavesCursorOneRowDown) {
  std::string line = Run({T("0123456789AB"), T("\b\b"), T("\r")}, 71, 5);
  EXPECT_EQ(line, "0123456789");
  EXPECT_EQ(host.frames.back().cursor, (CursorView{1, 6, true, CursorShape::Underline}));  // in the blanked cell
  EXPECT_EQ(Row(6, 1, 3), "   ");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 6);
}

TEST_F(EditLineTest, EnterInTheMiddleReturnsTheWholeLine) {
  std::string line = Run({T("abcdef"), X(kHome), X(kRight), X(kIns), T("\r")}, 1, 3);
  EXPECT_EQ(line, "abcdef");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 4);
}

// Wrapping from row 49 scrolls the text area; the line moves up with it, and
// later edits land on its new cells. Row 50 never scrolls.
TEST_F(EditLineTest, WrapOnRow49ScrollsAndTheLineMovesUp) {
  PrintAt(console, "above", 1, 47, 7, 0);
  PrintAt(console, "bottom", 1, 50, 7, 0);
  std::string line = Run({T("0123456789"), X(kHome), T("X"), X(kEnd), T("\b\b"), T("\r")}, 75, 49);
  EXPECT_EQ(line, "X1234567");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 49);
  EXPECT_TRUE(dvtest::MatchesGolden(dvtest::DumpScreen(console.Cells(), 44, 50), "edit_line_scroll"));
}

// A line begun on row 50 goes on in row 49 after a scroll, below its start.
TEST_F(EditLineTest, LineStartingOnRow50) {
  PrintAt(console, "top", 1, 1, 7, 0);
  std::string line = Run({T("abcdef"), X(kHome), T("X"), X(kEnd), X(kLeft), T("\b\r")}, 78, 50);
  EXPECT_EQ(line, "Xbcdf");
  EXPECT_EQ(Row(50, 76, 80), "  Xbc");
  EXPECT_EQ(Row(48, 1, 4), "df  ");  // the Enter scrolled once more
  EXPECT_EQ(Row(1, 1, 3), "   ");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 49);
}

TEST_F(EditLineTest, LineStartingInPendingWrap) {
  PrintAt(console, "0123456789", 71, 20, 7, 0);  // leaves the cursor in pending wrap
  host.Type("ab");
  host.Press(Key{0, kHome});
  host.Type("X\r");
  EXPECT_EQ(EditLine(console), "Xb");
  EXPECT_EQ(Row(20, 79, 80), "89");
  EXPECT_EQ(Row(21, 1, 3), "Xb ");
  EXPECT_EQ(console.CursorRow(), 22);
}

// What RunProgram does with the break stop, step by step.
TEST_F(EditLineTest, BreakStopAfterTheTypedText) {
  struct Case {
    const char* what;
    Batch key;
  } cases[] = {{"Ctrl+C", T("\x03")}, {"Ctrl+Break", X(0)}};
  for (const auto& c : cases) {
    MemoryHost h;
    TextConsole con(h);
    con.SetScreenSize(80, 50);
    con.ClearScreen();
    SetPosColor(con, 5, 10, 15, 1);
    h.Type("abc");
    h.Press(Key{0, kLeft});
    h.Press(Key{0, kIns});
    Batch last = c.key;
    last.push_back(Key{'z', 0});  // typed behind the break: discarded
    h.PressAll(last);
    EXPECT_THROW(EditLine(con), BreakStop) << c.what;
    EXPECT_FALSE(con.CursorVisible()) << c.what;
    EXPECT_EQ(con.CursorColumn(), 8) << c.what;
    con.DiscardTypeahead();
    con.PrintRaw("*Break*");
    EXPECT_EQ(dvtest::RowText(con.Cells(), 10, 4, 16), " abc*Break*  ") << c.what;
    EXPECT_EQ(con.PollKey(), std::nullopt) << c.what;
  }
}

TEST_F(EditLineTest, ScriptRunningOutHidesTheCursor) {
  host.Type("abc");
  EXPECT_THROW(Run({}), HostInterrupted);
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_TRUE(host.cursorAtWaits.back());
}

}  // namespace
}  // namespace dv
