// The terminal host on a pseudo-terminal: the bytes it sends for a frame and
// for a change, what it leaves behind, and keys typed on the other side.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/TerminalHost.h"
#include "platform/terminal/device/TerminalModes.h"
#include "platform/terminal/device/TerminalSignals.h"
#include "program/Program.h"
#include "support/PtyTerminal.h"
#include "support/TestSupport.h"
#include "support/TmuxPane.h"

namespace {

using dv::Cell;
using dv::CellGrid;
using dv::CellIndex;
using dv::CursorShape;
using dv::CursorView;
using dv::Key;
using dv::TerminalHost;
using Clock = std::chrono::steady_clock;
using dvtest::kAsk;
using dvtest::kEnter;
using dvtest::kHide;
using dvtest::kLeave;
using dvtest::kPlain;
using dvtest::Pty;
using dvtest::SameModes;
using dvtest::SetEnv;
using dvtest::TestTerminfo;

// The kitty keyboard protocol's flags pushed and popped.
const std::string kPush = "\x1b[>1u";

// The exact bytes on a 256-colour terminal: the screen taken over, cleared
// to black once, then only cells that look different, colours only when they
// change (fg and bg joined in one sequence), the shortest motion, no reset at
// the end; then every step undone, newest first.
TEST(TerminalHost, FrameThenOnlyTheChangesThenNothing) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  {
    TerminalHost host(pty.name());
    host.DisableBreak();
    ASSERT_TRUE(host.OpenScreen());
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped(kEnter + kAsk + kHide));
    EXPECT_TRUE(SameModes(pty.Modes(), dv::ScreenModesFrom(pty.StartModes()))) << "the screen's raw mode";

    CellGrid frame = dvtest::BlankGrid();
    dvtest::PutText(frame, 1, 1, "AB", 0x1F);
    dvtest::PutText(frame, 5, 1, "x", 0x00);     // black on black: nothing to see
    dvtest::PutText(frame, 7, 1, "\xdc", 0x11);  // a half block in its background colour
    dvtest::PutText(frame, 80, 50, "Z", 0x4F);   // the last cell, without scrolling
    host.Present(frame, CursorView{});
    EXPECT_EQ(dvtest::Escaped(pty.Take()),
              dvtest::Escaped("\x1b[48;5;16m\x1b[H\x1b[2J\x1b[38;5;231;48;5;19mAB\x1b[4C \x1b[50;80H\x1b[48;5;124m"
                              "\x1b[?7lZ\x1b[?7h"));

    host.Present(frame, CursorView{});
    EXPECT_EQ(pty.Take(), "") << "nothing changed, nothing sent";

    frame[static_cast<std::size_t>(CellIndex(2, 1))].ch = 'C';
    host.Present(frame, CursorView{});
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[1;2H\x1b[48;5;19mC")) << "one cell";

    frame[static_cast<std::size_t>(CellIndex(1, 1))].attr = 0x1E;
    host.Present(frame, CursorView{});
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\r\x1b[38;5;227mA")) << "a colour only";

    // Blanks differ in their foreground only, a glyph turns invisible: the
    // terminal would show the same.
    frame[static_cast<std::size_t>(CellIndex(10, 2))].attr = 0x0F;
    frame[static_cast<std::size_t>(CellIndex(80, 1))] = Cell{'#', 0x00};
    host.Present(frame, CursorView{});
    EXPECT_EQ(pty.Take(), "") << "nothing to see, nothing sent";

    // Runs of blanks are erased.
    dvtest::PutText(frame, 20, 3, "0123456789ABCDEFGHIJ", 0x07);
    dvtest::PutText(frame, 75, 3, "!!!!!", 0x07);
    host.Present(frame, CursorView{});
    pty.Take();
    dvtest::PutText(frame, 20, 3, "                    ", 0x07);
    host.Present(frame, CursorView{});
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[60D\x1b[20X")) << "in the middle of a row";
    dvtest::PutText(frame, 75, 3, "     ", 0x07);
    host.Present(frame, CursorView{});
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[55C\x1b[K")) << "to the end of the row";

    host.RestoreScreen();
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped(kPlain + kLeave)) << "attributes first, then the undos";
    termios breakOff = pty.StartModes();
    breakOff.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    EXPECT_TRUE(SameModes(pty.Modes(), breakOff)) << "the break key stays off until given back";
    host.RestoreBreak();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
    EXPECT_FALSE(host.ScreenOpen());
    host.RestoreScreen();  // a second time changes nothing
    EXPECT_EQ(pty.Take(), "");
  }
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
}

// Outside UTF-8 a frame glyph is the VT100 letter in the line-drawing set:
// the set goes on for it and off for the letter after it, and a motion
// over it is never the letter written again without the set.
TEST(TerminalHost, TheLineDrawingSetAlongARowInTheCLocale) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  setenv("LC_ALL", "C", 1);
  TerminalHost host(pty.name());
  ASSERT_TRUE(host.OpenScreen());
  pty.Take();
  CellGrid frame = dvtest::BlankGrid();
  dvtest::PutText(frame, 1, 1, "x\xc4y", 0x07);
  host.Present(frame, CursorView{});
  EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[48;5;16m\x1b[H\x1b[2J\x1b[38;5;248mx\x1b(0q\x1b(By"));
  dvtest::PutText(frame, 1, 1, "X", 0x07);
  dvtest::PutText(frame, 3, 1, "Y", 0x07);
  host.Present(frame, CursorView{});
  EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\rX\x1b[CY"));
  host.RestoreScreen();
}

// The bytes of a full frame shown by a real terminal (a tmux pane of
// exactly 80 by 50, per TERM): the bottom-right cell is there and nothing
// scrolled, whether the last cell was written with auto-wrap off or not.
class TheLastCell : public testing::TestWithParam<const char*> {};

TEST_P(TheLastCell, IsPlacedWithoutScrolling) {
  REQUIRE_TMUX();
  const char* term = GetParam();
  std::string frameBytes;
  {
    Pty pty(50, 80, term);
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    pty.Take();
    CellGrid frame = dvtest::BlankGrid();
    dvtest::PutText(frame, 1, 1, "TOP", 0x1F);
    dvtest::PutText(frame, 71, 50, "BOTTOMRGHT", 0x4F);
    host.Present(frame, CursorView{});
    frameBytes = pty.Take();
    host.RestoreScreen();
  }
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("frame"), std::vector<std::uint8_t>(frameBytes.begin(), frameBytes.end()));
  dvtest::TmuxPane pane("stty raw -echo; cat " + dvtest::ShellQuoted(dir.file("frame")) + "; touch " +
                        dvtest::ShellQuoted(dir.file("shown")));
  ASSERT_TRUE(pane.ok());
  ASSERT_TRUE(dvtest::WaitUntil([&] { return access(dir.file("shown").c_str(), F_OK) == 0; }));
  ASSERT_TRUE(pane.CaughtUp());
  const std::vector<std::string> rows = pane.Rows();
  const std::string screen = pane.Screen();
  ASSERT_EQ(rows.size(), 50u) << screen;
  EXPECT_EQ(rows[0].substr(0, 3), "TOP") << "nothing scrolled\n" << screen;
  EXPECT_EQ(rows[49].size(), 80u) << screen;
  if (rows[49].size() >= 10) {
    EXPECT_EQ(rows[49].substr(rows[49].size() - 10), "BOTTOMRGHT") << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalHost, TheLastCell,
                         testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(TerminalHost, CursorShownOnlyWhenAskedInItsShape) {
  struct Case {
    const char* term;
    const char* reply;  // the terminal's answer to DECRQSS for DECSCUSR
    const char* underline;
    const char* block;
    const char* putBack;
    bool late = false;  // the answer comes only after the shape was changed
  };
  const Case cases[] = {
      // DECSCUSR; the shape the terminal reported put back, or its own default.
      {"dvtest-256", "\x1bP1$r4 q\x1b\\", "\x1b[3 q", "\x1b[1 q", "\x1b[4 q"},
      {"dvtest-256", "\x1bP1$r6 q\x1b\\\x1b[?62c", "\x1b[3 q", "\x1b[1 q", "\x1b[6 q"},
      {"dvtest-256", "\x1bP1$r5 q\x1b\\", "\x1b[3 q", "\x1b[1 q", "\x1b[5 q", true},
      {"dvtest-256", "\x1b[?1;2c", "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},  // as tmux: no DECRQSS
      {"dvtest-256", nullptr, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},       // silent
      {"dvtest-soft", nullptr, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},      // the console's own shapes, a real half block
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  for (const Case& c : cases) {
    Pty pty(50, 80, c.term);
    if (c.reply && !c.late) pty.Answer("\x1bP$q q\x1b\\", c.reply);
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    CellGrid frame = dvtest::BlankGrid();
    pty.Take();
    host.Present(frame, CursorView{5, 7, true, CursorShape::Underline});
    if (c.late) pty.Answer("\x1bP$q q\x1b\\", c.reply);
    std::string shown = pty.Take();
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << c.term;
    EXPECT_NE(shown.find(c.underline), std::string::npos) << c.term << ": underline";
    EXPECT_NE(shown.find("\x1b[7;5H"), std::string::npos) << c.term << ": at column 5, row 7";
    host.Present(frame, CursorView{6, 7, true, CursorShape::HalfBlock});
    EXPECT_NE(pty.Take().find(c.block), std::string::npos) << c.term << ": block for insert mode";
    host.Present(frame, CursorView{6, 7, false, CursorShape::HalfBlock});
    EXPECT_NE(pty.Take().find("\x1b[?25l"), std::string::npos) << c.term;
    host.RestoreScreen();
    std::string restored = pty.Take();
    EXPECT_NE(restored.find(c.putBack), std::string::npos)
        << c.term << ": shape put back: " << dvtest::Escaped(restored);
    EXPECT_NE(restored.find("\x1b[?25h"), std::string::npos) << c.term;
    // The answer was no key.
    EXPECT_FALSE(host.TakeKey().has_value()) << c.term;
  }
}

// The screen does not open, and the terminal is left exactly as it was.
TEST(TerminalHost, RefusesWhatCannotShow80By50) {
  struct Case {
    int rows, cols;
    const char* term;
    std::string sent;  // the only bytes allowed to reach the terminal
  };
  const Case cases[] = {
      {25, 80, "dvtest-256", ""},
      {50, 79, "dvtest-256", ""},
      // Asked, not granted: the size found is asked back, as a grant may still come.
      {25, 80, "xterm-dvtest", "\x1b[8;50;80t\x1b[8;25;80t"},
      {50, 80, "dvtest-nocup", ""},  // no cursor addressing
      {50, 80, "no-such-terminal", ""},
      {50, 80, nullptr, ""},
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  for (const Case& c : cases) {
    Pty pty(c.rows, c.cols, c.term);
    TerminalHost host(pty.name());
    auto t0 = Clock::now();
    EXPECT_FALSE(host.OpenScreen()) << (c.term ? c.term : "no TERM");
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(host.ScreenOpen());
    EXPECT_EQ(pty.Take(), c.sent) << (c.term ? c.term : "no TERM");
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes())) << (c.term ? c.term : "no TERM");
  }
}

// A second screen on the same terminal starts as fresh as the first: every
// step made again and the whole frame drawn, but the questions, answered for
// the whole run, are not asked twice, and what the answers taught (the kitty
// protocol, the shape to put back) stays.
TEST(TerminalHost, ASecondScreenStartsAfreshAndAsksNothingTwice) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  pty.Answer(kAsk, "\x1b[?0u\x1bP1$r4 q\x1b\\\x1b[?62c");
  TerminalHost host(pty.name());
  CellGrid frame = dvtest::BlankGrid();
  dvtest::PutText(frame, 1, 1, "TOP", 0x1F);
  std::string screens[2];
  for (std::string& bytes : screens) {
    ASSERT_TRUE(host.OpenScreen());
    bytes = pty.Take();  // the answers have come by now
    EXPECT_FALSE(host.TakeKey().has_value()) << "an answer is no key";
    host.Present(frame, CursorView{5, 7, true, CursorShape::Underline});
    host.RestoreScreen();
    bytes += pty.Take();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
  }
  const std::string start = kEnter + kAsk + kHide + kPush;
  ASSERT_EQ(dvtest::Escaped(screens[0].substr(0, start.size())), dvtest::Escaped(start));
  EXPECT_EQ(dvtest::Escaped(screens[1]), dvtest::Escaped(kEnter + kHide + kPush + screens[0].substr(start.size())));
  EXPECT_NE(screens[1].find("\x1b[H\x1b[2J"), std::string::npos) << "cleared";
  EXPECT_NE(screens[1].find("\x1b[4 q"), std::string::npos) << "the shape reported put back";
}

// A window that grows when asked, but not enough: the request is taken back,
// and nothing else was done, so nothing else is undone.
TEST(TerminalHost, AStartThatFailsHalfwayUndoesOnlyWhatItDid) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(25, 80, "xterm-dvtest");
  pty.OnHeard("\x1b[8;50;80t", [&pty] { pty.Resize(40, 80); });
  TerminalHost host(pty.name());
  EXPECT_FALSE(host.OpenScreen());
  EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[8;50;80t\x1b[8;25;80t"));
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
  ASSERT_TRUE(host.RefusedSize().has_value());
  EXPECT_EQ(host.RefusedSize()->rows, 40);
}

// The normal end, the string a fatal signal writes, and the host's end all
// undo the same steps, newest first (here with the cursor's shape changed
// last), and leave the modes found at start.
TEST(TerminalHost, EveryEndRunsTheSameUndos) {
  struct Case {
    const char* name;
    std::function<void(std::optional<TerminalHost>&)> end;
    std::string sent;
  };
  const std::string shapeBack = "\x1b[0 q";
  const Case cases[] = {
      {"the normal end",
       [](std::optional<TerminalHost>& h) {
         h->RestoreScreen();
         h->RestoreBreak();
       },
       kPlain + shapeBack + kLeave},
      {"the host's end", [](std::optional<TerminalHost>& h) { h.reset(); }, kPlain + shapeBack + kLeave},
      {"a fatal signal", [](std::optional<TerminalHost>&) { dv::termsig::EmergencyRestore(); },
       "\x1b(B\x1b[m" + shapeBack + kLeave},
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  for (const Case& c : cases) {
    Pty pty(50, 80, "dvtest-256");
    pty.Answer(kAsk, "\x1b[?62c");  // no shape reported
    std::optional<TerminalHost> host(std::in_place, pty.name());
    host->DisableBreak();
    ASSERT_TRUE(host->OpenScreen());
    host->Present(dvtest::BlankGrid(), CursorView{5, 7, true, CursorShape::Underline});
    ASSERT_NE(pty.Take().find("\x1b[3 q"), std::string::npos) << c.name;
    c.end(host);
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped(c.sent)) << c.name;
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes())) << c.name;
  }
}

// After a stop the host did not see coming (SIGSTOP, then SIGCONT), the
// shell may have put its own modes back: the screen's modes and keypad mode
// come back, and every cell is drawn again.
TEST(TerminalHost, ContinueReappliesTheModesAndRepaints) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  TerminalHost host(pty.name());
  ASSERT_TRUE(host.OpenScreen());
  CellGrid frame = dvtest::BlankGrid();
  dvtest::PutText(frame, 1, 1, "TOP", 0x1F);
  host.Present(frame, CursorView{});
  pty.Take();
  pty.SetModes(pty.StartModes());
  raise(SIGCONT);
  host.Present(frame, CursorView{});
  std::string again = pty.Take();
  EXPECT_EQ(again.find("\x1b[?1h\x1b="), 0u) << dvtest::Escaped(again);
  EXPECT_NE(again.find("\x1b[H\x1b[2J"), std::string::npos) << "cleared";
  EXPECT_NE(again.find("TOP"), std::string::npos) << "drawn again";
  EXPECT_TRUE(SameModes(pty.Modes(), dv::ScreenModesFrom(pty.StartModes())));
  host.RestoreScreen();
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
}

// Where the terminal reports mode 2026, every whole repaint after the
// answer came (the first frame, after a resize, after continue) is held
// back by the terminal until complete; small changes go as they are.
TEST(TerminalHost, WholeRepaintsSynchronizedOnceTheTerminalSaysSo) {
  const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
  struct Case {
    const char* answer;
    bool beforeFirstFrame;
    bool first, later;  // wrapped: the first frame, the later whole ones
  };
  const Case cases[] = {
      {"\x1b[?2026;2$y\x1b[?62c", true, true, true},
      {"\x1b[?2026;1$y\x1b[?62c", false, false, true},  // came after the first frame
      {"\x1b[?2026;0$y\x1b[?62c", true, false, false},  // as xterm: not known
      {"\x1b[?62c", true, false, false},
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  for (const Case& c : cases) {
    Pty pty(50, 80, "dvtest-256");
    pty.Answer(kAsk, c.answer);
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    pty.Take();
    CellGrid frame = dvtest::BlankGrid();
    dvtest::PutText(frame, 1, 1, "TOP", 0x1F);
    if (c.beforeFirstFrame) host.TakeKey();  // the answer read
    host.Present(frame, CursorView{});
    std::string first = pty.Take();
    EXPECT_EQ(first.find(begin) == 0 && first.find(end) == first.size() - end.size(), c.first)
        << c.answer << ": " << dvtest::Escaped(first.substr(0, 20));
    host.TakeKey();
    dvtest::PutText(frame, 1, 2, "X", 0x1F);
    host.Present(frame, CursorView{});
    EXPECT_EQ(pty.Take().find(begin), std::string::npos) << c.answer << ": a small change";
    pty.Resize(50, 90);
    host.Present(frame, CursorView{});
    std::string resized = pty.Take();
    EXPECT_EQ(resized.find(begin) == 0 && resized.find("TOP") != std::string::npos, c.later) << c.answer;
    raise(SIGCONT);
    host.Present(frame, CursorView{});
    std::string again = pty.Take();
    EXPECT_EQ(again.find(begin) != std::string::npos && again.rfind(end) == again.size() - end.size(), c.later)
        << c.answer << ": " << dvtest::Escaped(again);
    host.RestoreScreen();
  }
}

// Stopped, everything is undone; a fatal signal then (a crash while
// stopped) must not undo it all once more: the cursor would jump to a
// position saved long ago. Only what the stop keeps (the window size) is put back.
TEST(TerminalHost, AnEmergencyWhileStoppedUndoesOnlyWhatIsStillDone) {
  Pty pty(50, 80, "xterm-256color");
  int fd = open(pty.name().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  {
    dv::TerminalOutput out(fd);
    dv::TerminalModes modes(out, pty.StartModes());
    modes.Push(dv::TerminalModes::Step::ScreenModes);
    modes.Push(dv::TerminalModes::Step::WindowSize, {}, "\x1b[8;25;80t");
    modes.Push(dv::TerminalModes::Step::Screen, "\x1b[?1049h", "\x1b[?1049l");
    modes.Push(dv::TerminalModes::Step::KeyboardFlags, "\x1b[>1u", "\x1b[<u");
    out.Flush();
    pty.Take();
    modes.UndoForStop();
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[<u\x1b[?1049l"));
    dv::termsig::EmergencyRestore();
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[8;25;80t"));
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
    modes.Reapply(true);
    out.Flush();
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[?1049h\x1b[>1u"));
    dv::termsig::EmergencyRestore();
    EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped("\x1b[<u\x1b[?1049l\x1b[8;25;80t"))
        << "continued: all again";
  }
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
}

// On the screen the bell goes out with the next frame, in the same write;
// without the screen at once.
TEST(TerminalHost, TheBellGoesOutWithTheNextFrame) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  TerminalHost host(pty.name());
  host.Bell();
  EXPECT_EQ(pty.Take(), "\a") << "no screen";
  ASSERT_TRUE(host.OpenScreen());
  CellGrid frame = dvtest::BlankGrid();
  host.Present(frame, CursorView{});
  pty.Take();
  host.Bell();
  EXPECT_EQ(pty.Take(), "");
  host.Present(frame, CursorView{});
  EXPECT_EQ(pty.Take(), "\a") << "nothing else changed";
  host.Bell();
  dvtest::PutText(frame, 1, 1, "X", 0x07);
  host.Present(frame, CursorView{});
  std::string both = pty.Take();
  EXPECT_EQ(both.find('\a'), 0u) << dvtest::Escaped(both);
  EXPECT_NE(both.find('X'), std::string::npos);
}

TEST(TerminalHost, KeysTypedOnTheTerminal) {
  for (bool screen : {false, true}) {
    Pty pty(50, 80, "xterm");
    TerminalHost host(pty.name());
    host.DisableBreak();
    if (screen) {
      ASSERT_TRUE(host.OpenScreen());
    }
    EXPECT_EQ(host.TakeKey(), std::nullopt);
    if (!screen) {
      termios raw = pty.Modes();
      EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u) << "a key read without echo, Ctrl+C a key";
    }

    // A lone Esc comes at once; a sequence comes whole.
    pty.Type("\x1b");
    auto t0 = Clock::now();
    host.WaitForKey();
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    std::optional<Key> key = host.TakeKey();
    if (!key) {  // the wait may end a little before the Esc is settled
      host.WaitForKey();
      key = host.TakeKey();
      waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    }
    EXPECT_EQ(key, (Key{27, 0}));
    EXPECT_LT(waited, 1000);
    std::printf("lone Esc delivered after %lld ms (screen %s)\n", static_cast<long long>(waited),
                screen ? "open" : "closed");

    pty.Type("\x1b[A\x03\x7f\xc3\xa9");
    std::vector<Key> keys;
    while (keys.size() < 4) {
      host.WaitForKey();
      while (auto k = host.TakeKey()) keys.push_back(*k);
    }
    EXPECT_EQ(keys, (std::vector<Key>{{0, 72}, {3, 0}, {8, 0}, {130, 0}}));

    pty.Type("hello");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string typed;
    while (auto k = host.TakeKey()) typed.push_back(static_cast<char>(k->ch));
    EXPECT_EQ(typed, "hello") << "typed ahead, taken without waiting";

    pty.Type("abc");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.DiscardTypeahead();
    EXPECT_EQ(host.TakeKey(), std::nullopt);

    host.RestoreScreen();
    host.RestoreBreak();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
  }
}

TEST(TerminalHost, StopSignalsAndHangUpEndTheWait) {
  {
    Pty pty(50, 80, "xterm");
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    raise(SIGTERM);  // the host's handler only takes note
    try {
      host.WaitForKey();
      ADD_FAILURE() << "the wait went on";
    } catch (const dv::HostInterrupted& stop) {
      EXPECT_EQ(stop.signal, SIGTERM);
    }
    host.RestoreScreen();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
  }
  {
    Pty pty(50, 80, "xterm");
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    pty.HangUp();
    try {
      host.WaitForKey();
      ADD_FAILURE() << "the wait went on";
    } catch (const dv::HostInterrupted& stop) {
      EXPECT_EQ(stop.signal, SIGHUP);
    }
    host.RestoreScreen();  // to a terminal that is gone: no crash, no hang
  }
}

// The read calls of this process so far, from the kernel's count; the read
// of the count itself shows in the next one.
long ReadCalls() {
  char text[1024];
  int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char* at = std::strstr(text, "syscr: ");
  return at ? std::atol(at + 7) : -1;
}

// The end's wait for the terminal's answers stops at the first read that
// finds the terminal gone, whether it gave an end of file (the far side
// closed) or failed with EIO and gave none (here a read from outside the
// terminal's foreground group with SIGTTIN ignored): the screen is put back
// at once, not when the wait's deadline has passed.
TEST(TerminalHost, TheEndsWaitStopsAtATerminalGone) {
  ASSERT_GE(ReadCalls(), 0) << "no read count in /proc/self/io";
  {
    Pty pty(50, 80, "xterm");
    TerminalHost host(pty.name());
    ASSERT_TRUE(host.OpenScreen());
    pty.HangUp();
    const long before = ReadCalls();
    host.RestoreScreen();
    EXPECT_EQ(ReadCalls() - before - 1, 1) << "reads after an end of file";
  }
  {
    Pty pty(50, 80, "xterm");
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      int tty = open(pty.name().c_str(), O_RDWR);
      if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
      pid_t background = fork();
      if (background == 0) {
        setpgid(0, 0);
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTTOU, SIG_IGN);
        char c;
        if (read(tty, &c, 1) != -1 || errno != EIO) _exit(125);
        TerminalHost host(pty.name());
        if (!host.OpenScreen()) _exit(124);
        const long before = ReadCalls();
        host.RestoreScreen();
        _exit(static_cast<int>(std::clamp(ReadCalls() - before - 1, 0L, 100L)));
      }
      int status = 0;
      waitpid(background, &status, 0);
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
    }
    std::optional<int> status = Pty::Reap(pid);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1) << "reads after EIO and no end of file (above 100: the set-up failed)";
    EXPECT_TRUE(dvtest::WaitUntil([&] { return pty.Heard().find("\x1b[?1049l") != std::string::npos; },
                                  std::chrono::seconds(10)))
        << "the screen put back";
  }
}

// A frame the terminal can no longer take (its far side closed: the write
// fails with EIO) ends the run as a hang-up does, at the next wait: a key
// read before it is not acted on.
TEST(TerminalHost, AWriteToAGoneTerminalEndsTheRunAsAHangUp) {
  Pty pty(50, 80, "xterm");
  TerminalHost host(pty.name());
  ASSERT_TRUE(host.OpenScreen());
  host.Present(dvtest::BlankGrid(), CursorView{});
  pty.Take();
  pty.Type("ab");
  ASSERT_TRUE(dvtest::WaitUntil([&] { return pty.InputPending() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(host.TakeKey(), (Key{'a', 0}));
  pty.HangUp();
  CellGrid frame = dvtest::BlankGrid();
  dvtest::PutText(frame, 1, 1, "LOST", 0x1F);
  host.Present(frame, CursorView{});
  EXPECT_EQ(host.TakeKey(), std::nullopt) << "the key read ahead";
  try {
    host.WaitForKey();
    ADD_FAILURE() << "the wait went on";
  } catch (const dv::HostInterrupted& stop) {
    EXPECT_EQ(stop.signal, SIGHUP);
  }
  host.RestoreScreen();
}

TEST(TerminalHost, ShrinkShowsWhatFitsAndGrowingRepaints) {
  Pty pty(50, 80, "xterm-256color");
  TerminalHost host(pty.name());
  ASSERT_TRUE(host.OpenScreen());
  CellGrid frame = dvtest::BlankGrid();
  dvtest::PutText(frame, 1, 1, "TOPLEFT", 0x1F);
  dvtest::PutText(frame, 70, 50, "BOTTOMRGHT", 0x4F);
  host.Present(frame, CursorView{});
  pty.Take();

  pty.Resize(20, 60);
  host.Present(frame, CursorView{});
  std::string small = pty.Take();
  EXPECT_NE(small.find("TOPLEFT"), std::string::npos) << "what fits is drawn again";
  EXPECT_EQ(small.find("BOTTOMRGHT"), std::string::npos);

  pty.Resize(50, 80);
  host.Present(frame, CursorView{});
  std::string grown = pty.Take();
  EXPECT_NE(grown.find("TOPLEFT"), std::string::npos);
  EXPECT_NE(grown.find("BOTTOMRGHT"), std::string::npos) << "the whole screen once it fits again";
  host.RestoreScreen();
}

// Standard output on a terminal that is not the one the host draws on is
// redirected output like any other: the fatal report goes there whole, and
// no key is asked for, though standard input is the host's terminal.
TEST(TerminalHost, StandardOutputOnASecondTerminalTakesTheReport) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty screen(50, 80, "dvtest-256");
  Pty other(50, 80, "dvtest-256");
  termios raw = other.Modes();
  cfmakeraw(&raw);
  other.SetModes(raw);
  // Were the prompt shown, nobody would answer it: the screen's terminal
  // hangs up instead, which ends the wait.
  other.OnHeard("Hit any key", [&screen] { screen.HangUp(); });
  dvtest::TempDir dir;  // no DOOM.EXE
  const int in = open(screen.name().c_str(), O_RDWR | O_NOCTTY);
  const int out = open(other.name().c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  std::fflush(stdout);
  const int savedIn = dup(0), savedOut = dup(1);
  dup2(in, 0);
  dup2(out, 1);
  int code = -1;
  {
    TerminalHost host(screen.name());
    code = dv::RunProgram(host, dir.path());
  }
  dup2(savedIn, 0);
  dup2(savedOut, 1);
  for (int fd : {in, out, savedIn, savedOut}) close(fd);
  EXPECT_EQ(code, 255);
  const std::string report = other.Take();
  EXPECT_TRUE(std::regex_match(report, std::regex("\r\nFile not found in line 0 of module DVEDITOR at address "
                                                  "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << dvtest::Escaped(report);
  EXPECT_EQ(dvtest::Escaped(screen.Take()), "") << "nothing on the host's terminal";
}

TEST(TerminalHost, EscDelayFromTheEnvironment) {
  const char* saved = std::getenv("ESCDELAY");
  std::string keep = saved ? saved : "";
  for (auto [value, ms] : {std::pair<const char*, int>{nullptr, 25},
                           {"80", 80},
                           {"0", 0},
                           {"10000", 10000},
                           {"10001", 25},
                           {"soon", 25},
                           {"-5", 25}}) {
    SetEnv("ESCDELAY", value);
    EXPECT_EQ(dv::EscDelayFromEnvironment(), ms) << (value ? value : "unset");
  }
  SetEnv("ESCDELAY", saved ? keep.c_str() : nullptr);
}

TEST(TerminalHost, OtherDescriptorsAreNotThisConsole) {
  Pty pty(50, 80, "xterm");
  TerminalHost host(pty.name());
  EXPECT_FALSE(host.StdinIsConsole() && host.StdoutIsConsole()) << "the test's own stdio is not the pty";
  TerminalHost none("/nonexistent/tty");
  EXPECT_FALSE(none.OpenScreen());
  EXPECT_EQ(none.TakeKey(), std::nullopt);
  EXPECT_THROW(none.WaitForKey(), dv::HostInterrupted);
  EXPECT_FALSE(none.StdinIsConsole());
}

// A paste that looks like the shape answer, long after the real one: no
// answer, no text; the shape the terminal reported is put back.
TEST(TerminalHost, OnlyTheFirstAnswerCounts) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  Pty pty(50, 80, "dvtest-256");
  pty.Answer(kAsk, "\x1bP1$r4 q\x1b\\\x1b[?62c");
  TerminalHost host(pty.name());
  ASSERT_TRUE(host.OpenScreen());
  host.Present(dvtest::BlankGrid(), CursorView{5, 7, true, CursorShape::Underline});
  pty.Take();
  host.TakeKey();
  pty.Type("\x1bP1$r6 q\x1b\\\x1b[?1u\x1b[?2026;2$y\x1b[" + std::string(76, '1') + ";2Hz");  // and 80 bytes of noise
  pty.Take();
  std::string typed;
  while (auto k = host.TakeKey()) typed += static_cast<char>(k->ch);
  EXPECT_EQ(typed, "z") << "the look-alikes are no keys";
  CellGrid frame = dvtest::BlankGrid();
  host.Present(frame, CursorView{5, 7, true, CursorShape::Underline});
  std::string after = pty.Take();
  EXPECT_EQ(after.find(kPush), std::string::npos) << "no protocol for a late flags answer";
  raise(SIGCONT);  // a whole repaint
  host.Present(frame, CursorView{5, 7, true, CursorShape::Underline});
  EXPECT_EQ(pty.Take().find("\x1b[?2026h"), std::string::npos) << "no synchronized output for a late answer";
  host.RestoreScreen();
  std::string restored = pty.Take();
  EXPECT_NE(restored.find("\x1b[4 q"), std::string::npos) << dvtest::Escaped(restored);
  EXPECT_EQ(restored.find("\x1b[6 q"), std::string::npos) << dvtest::Escaped(restored);
}

}  // namespace
