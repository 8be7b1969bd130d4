// The real doomvalues.exe under wine, in an 80 by 50 tmux pane of its own
// (wine's console draws in the terminal it runs in). Each case starts the
// program in a fresh directory, types into the pane, and checks what the
// pane shows, the exit code and the bytes of DOOM.EXE. Every wine start uses
// the build's own prefix.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"
#include "support/TmuxPane.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using dvtest::ShellQuoted;
using dvtest::Slurp;
using dvtest::WaitUntil;
using namespace std::chrono_literals;

// For any one condition: a wine start can take a few seconds.
constexpr auto kDeadline = 40s;

// A Windows program run under wine, in `directory`, without a terminal.
dvtest::CommandResult Wine(const std::string& directory, const std::vector<std::string>& args) {
  dvtest::CommandOptions o;
  o.directory = directory;
  o.deadline = std::chrono::duration_cast<std::chrono::seconds>(kDeadline);
  o.beforeExec = [] {
    setenv("WINEPREFIX", DV_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
  };
  return dvtest::RunCommand(DV_WINE, args, o);
}

// One run of the program (or of a command line of Windows programs) in a
// pane.
class WineRun : public dvtest::TmuxRun {
 public:
  explicit WineRun(bool withFile = true, int rows = 50, const std::string& program = ShellQuoted(DV_WINDOWS_EXE))
      : TmuxRun([&](const dvtest::TempDir& dir) { return Command(dir, withFile, program); }, 80, rows),
        before_(File()) {}

  // DOOM.EXE as it was before the start, and as it is; empty when absent.
  const Bytes& Before() const { return before_; }
  Bytes File() const {
    return std::filesystem::exists(dir().file("DOOM.EXE")) ? dvtest::ReadBytes(dir().file("DOOM.EXE")) : Bytes{};
  }
  // The exit code once the program has ended; -1 when it did not.
  int ExitCode() const { return Ended(kDeadline) ? Status() : -1; }
  // Presses a key at the report's prompt until the program ends, and gives
  // its exit code. The prompt drops keys typed during its pause, and under
  // wine nothing outside tells that pause from the wait for a key.
  int PressUntilEnded(const std::string& key) const {
    const bool ended = WaitUntil(
        [&] {
          Keys(key);
          return Ended(500ms);
        },
        kDeadline);
    return ended ? ExitCode() : -1;
  }
  bool WaitShows(const std::string& text) const {
    return WaitUntil([&] { return Shows(text); }, kDeadline);
  }
  // Wine's console makes its terminal raw in a thread of its own, at times
  // only after the first screen: a key typed before that goes through the
  // line discipline (Enter arrives as line feed, echoed).
  bool TerminalRaw() const {
    const int fd = ::open(Tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool raw = fd >= 0 && tcgetattr(fd, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
    if (fd >= 0) ::close(fd);
    return raw;
  }
  bool WaitMenu() const {
    return WaitShows("DISCARD CHANGES") && WaitUntil([&] { return TerminalRaw(); }, kDeadline);
  }
  std::string Row(std::size_t n) const {
    auto rows = Rows();
    return n < rows.size() ? rows[n] : "";
  }

 private:
  static std::string Command(const dvtest::TempDir& dir, bool withFile, const std::string& program) {
    if (withFile) {
      dvtest::CommandResult made = Wine(dir.path(), {DV_WINDOWS_SAMPLE_MAKER, "DOOM.EXE"});
      if (!made.exited || made.code != 0) ADD_FAILURE() << "the sample maker failed: " << made.err;
    }
    return "WINEPREFIX=" + ShellQuoted(DV_WINE_PREFIX) + " WINEDEBUG=-all " + ShellQuoted(DV_WINE) + " " + program;
  }

  Bytes before_;
};

// The first `count` characters of UTF-8 text, blanks added up to that.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < count; ++n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out += text.substr(i, length);
    i += length;
  }
  return out + std::string(count - n, ' ');
}

// The glyph rows of an in-memory golden screen ("NN " then the cells), the
// part the editor draws on: rows 1-32, columns 1-52.
std::vector<std::string> GoldenRows(const std::string& name) {
  std::ifstream in(std::string(DV_TEST_DATA) + "/" + name + ".txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line) && rows.size() < 32;)
    if (line.size() > 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::isdigit(static_cast<unsigned char>(line[1])))
      rows.push_back(FirstCharacters(line.substr(3), 52));
  return rows;
}

TEST(WineTmux, MainScreenAsTheGoldenScreenShowsIt) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  const auto want = GoldenRows("main_screen_sample");
  ASSERT_EQ(want.size(), 32u);
  const auto rows = run.Rows();
  ASSERT_GE(rows.size(), 32u);
  for (std::size_t n = 0; n < 32; ++n)
    EXPECT_EQ(FirstCharacters(rows[n], 52), want[n]) << "row " << n + 1 << " differs from the golden screen";
  run.Keys("Escape");
  EXPECT_EQ(run.ExitCode(), 0) << run.Screen();
  EXPECT_EQ(run.File(), run.Before());
}

TEST(WineTmux, OneEditSaved) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  run.Keys("Down Down Down Down Down Enter");
  ASSERT_TRUE(run.WaitShows("ENTER VALUE ( 0 TO   1000000)")) << run.Screen();
  run.Keys("7 5 Enter");
  ASSERT_TRUE(WaitUntil([&] { return run.Row(6).rfind("▌MAX SHELLS     :  75 ", 0) == 0; }, kDeadline)) << run.Screen();
  run.Keys("Escape");
  ASSERT_TRUE(run.WaitShows("▐▌SAVE CHANGES")) << run.Screen();
  run.Keys("Enter");
  EXPECT_EQ(run.ExitCode(), 0) << run.Screen();
  Bytes want = run.Before();
  const std::size_t maxShells = dvtest::Known("MaxShells").offset;
  ASSERT_GT(want.size(), maxShells + 4);
  std::copy(dvtest::kFixedBytes.begin(), dvtest::kFixedBytes.end(), want.begin() + dvtest::kFixedBytesOffset);
  dvtest::PutLE(want, maxShells, 75, 4);
  EXPECT_TRUE(run.File() == want) << "DOOM.EXE is not the sample with the fixed bytes and MaxShells 75";
}

TEST(WineTmux, PresetDiscarded) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  const std::string first = run.Row(1);
  run.Keys("Down Down Down Down Down Down Down Down Down Down Down Down Enter");  // item 13, the second preset
  ASSERT_TRUE(WaitUntil([&] { return run.Row(1) != first; }, kDeadline)) << run.Screen();
  run.Keys("Escape");
  ASSERT_TRUE(run.WaitShows("▐▌SAVE CHANGES")) << run.Screen();
  run.Keys("Down Enter");
  EXPECT_EQ(run.ExitCode(), 0) << run.Screen();
  EXPECT_TRUE(run.File() == run.Before()) << "DOOM.EXE changed after DISCARD CHANGES";
}

TEST(WineTmux, EscWithNothingChanged) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  run.Keys("Escape");
  EXPECT_EQ(run.ExitCode(), 0) << run.Screen();
  EXPECT_FALSE(run.Shows("▐▌SAVE CHANGES")) << "asked about saving with nothing changed\n" << run.Screen();
  EXPECT_TRUE(run.File() == run.Before());
}

TEST(WineTmux, NoDoomExeReportsAndWaitsForAKey) {
  REQUIRE_TMUX();
  WineRun run(false);
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitShows("Hit any key to return to system")) << run.Screen();
  EXPECT_TRUE(run.Shows("File not found in line 0 of module DVEDITOR at address ")) << run.Screen();
  EXPECT_FALSE(run.Ended(0s)) << "ended without waiting for a key";
  EXPECT_EQ(run.PressUntilEnded("x"), 255) << run.Screen();
  EXPECT_FALSE(std::filesystem::exists(run.dir().file("DOOM.EXE"))) << "DOOM.EXE was created";
}

TEST(WineTmux, SecondCopyIsPermissionDenied) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  // The second copy's output is not a console, so it reports without a prompt.
  dvtest::CommandResult second = Wine(run.dir().path(), {DV_WINDOWS_EXE});
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.code, 255) << dvtest::Escaped(second.out);
  EXPECT_NE(second.out.find("Permission denied in line 0 of module DVEDITOR"), std::string::npos)
      << dvtest::Escaped(second.out);
  run.Keys("Escape");
  EXPECT_EQ(run.ExitCode(), 0) << "the first copy\n" << run.Screen();
  EXPECT_TRUE(run.File() == run.Before());
}

TEST(WineTmux, CtrlCInTheDialogIsABreak) {
  REQUIRE_TMUX();
  WineRun run;
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.WaitMenu()) << run.Screen();
  run.Keys("Enter");
  ASSERT_TRUE(run.WaitShows("ENTER VALUE ( 0 TO 200 )")) << run.Screen();
  run.Keys("1 2");
  ASSERT_TRUE(WaitUntil([&] { return run.Row(14).find("▌12 ") != std::string::npos; }, kDeadline)) << run.Screen();
  run.Keys("C-c");
  ASSERT_TRUE(run.WaitShows("Hit any key to return to system")) << run.Screen();
  EXPECT_TRUE(run.Shows("12*Break*")) << "no *Break* after the typed text\n" << run.Screen();
  EXPECT_EQ(run.PressUntilEnded("x"), 0) << run.Screen();
  EXPECT_TRUE(run.File() == run.Before());
}

TEST(WineTmux, SmallPaneIsAnIllegalFunctionCall) {
  REQUIRE_TMUX();
  for (int rows : {25, 40}) {
    SCOPED_TRACE("a pane of 80x" + std::to_string(rows));
    WineRun run(true, rows);
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.WaitShows("Hit any key to return to system")) << run.Screen();
    EXPECT_TRUE(run.Shows("Illegal function call in line 0 of module DVEDITOR")) << run.Screen();
    EXPECT_FALSE(run.Shows("DISCARD CHANGES")) << "the editor's screen was shown";
    EXPECT_EQ(run.PressUntilEnded("x"), 255) << run.Screen();
    EXPECT_TRUE(run.File() == run.Before());
  }
}

// Wine sends no size event when its pane is resized: a second program in
// the same console resizes the editor's buffer, puts the events in, and
// reads the buffer back before any key (tests/wine/console_driver.cpp).
TEST(WineTmux, SizeEventsRepaintAtOnce) {
  REQUIRE_TMUX();
  const std::string program = std::string("Z:") + DV_WINDOWS_EXE;
  WineRun run(true, 50, ShellQuoted(DV_WINDOWS_DRIVER) + " " + ShellQuoted(program) + " report.txt");
  ASSERT_TRUE(run.ok());
  ASSERT_EQ(run.ExitCode(), 0) << run.Screen();
  const std::string report = Slurp(run.dir().file("report.txt"));
  EXPECT_EQ(report,
            "menu shown\n"
            "damaged\n"
            "repainted after a size event\n"
            "buffer 80x25\n"
            "the part that fits repainted\n"
            "buffer 80x50\n"
            "whole screen repainted\n"
            "exit 0\n");
  EXPECT_TRUE(run.File() == run.Before());
}

}  // namespace
