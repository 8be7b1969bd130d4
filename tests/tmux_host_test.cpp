// The real binary in a real terminal: a pane of our own per test, the program
// started from a dash script, the terminal modes before and after it and
// its exit status noted. What the pane shows is what a user sees.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/EndingSignals.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"
#include "support/TmuxPane.h"

namespace {

using Clock = std::chrono::steady_clock;
using dvtest::Slurp;
using dvtest::WaitUntil;
using namespace std::chrono_literals;

struct Options {
  const char* term = "tmux-256color";
  const char* locale = "C.UTF-8";
  std::string terminfo;  // a directory of compiled terminfo entries to use
  int columns = 80, rows = 50;
  bool withGame = true;
  bool stdoutToFile = false;
  bool stderrToFile = false;
  bool stdinFromNull = false;
  bool stdoutClosed = false;
  // Shell commands run just before the program (limits), and a command that
  // runs it (a tracer); the noted pid is the first of the two.
  std::string before;
  std::string wrapper;
  // LeakSanitizer refuses a traced process.
  bool noLeakCheck = false;
  // The program in a process group of its own, the terminal's foreground
  // group, as a job-control shell runs it (only then does SIGTSTP stop it).
  bool ownGroup = false;
  // The shell that runs it ignores SIGHUP: a terminal that goes away sends
  // its hang-up only there, and the program finds out by reading.
  bool parentIgnoresHangUp = false;
};

constexpr const char* kOwnGroup =
    "python3 -c 'import os,signal,sys; os.setpgid(0,0); signal.signal(signal.SIGTTOU,signal.SIG_IGN); "
    "os.tcsetpgrp(0,os.getpgrp()); signal.signal(signal.SIGTTOU,signal.SIG_DFL); os.execvp(sys.argv[1],sys.argv[1:])' ";

// The process sleeps in a wait for input, not in a pause or at work.
bool WaitsForInput(int pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
  const std::string wchan = Slurp("/proc/" + std::to_string(pid) + "/wchan");
  return wchan.find("poll") != std::string::npos || wchan.find("select") != std::string::npos;
}

// One run: the script that runs the program, in the run's scratch directory.
class PaneRun : public dvtest::TmuxRun {
 public:
  explicit PaneRun(const Options& o = {})
      : TmuxRun(
            [&](const dvtest::TempDir& dir) {
              return std::string(o.parentIgnoresHangUp ? "trap '' HUP; " : "") + "dash " + Script(dir, o);
            },
            o.columns, o.rows) {}

  int Pid() const {
    std::string p;
    WaitUntil([&] { return !(p = Slurp(dir().file("pid"))).empty(); });
    return p.empty() ? -1 : std::stoi(p);
  }
  bool GameUnchanged() const { return dvtest::ReadBytes(dir().file("DOOM.EXE")) == dvtest::SampleBytes(); }
  // The editor's screen is up: its frame on the top row, the menu below.
  bool ShowsEditor() const {
    auto rows = Rows();
    return rows.size() >= 50 && Screen().find("DISCARD CHANGES") != std::string::npos;
  }
  // The program waits for input (the key prompt drops keys typed during its
  // pause, which is a sleep).
  bool WaitsForAKey() const {
    const int pid = Pid();
    return WaitUntil([&] { return WaitsForInput(pid); });
  }
  // Presses a key at the prompt; the program ends.
  bool PressUntilEnded(const std::string& key) const {
    if (!WaitsForAKey()) return false;
    Keys(key);
    return Ended();
  }
  // From now on each bell the pane hears adds a line to a file.
  void WatchBells() const {
    Tmux("set -g monitor-bell on \\; set-hook -g alert-bell 'run-shell \"echo >>" + dir().file("bells") + "\"'");
  }
  int Bells() const {
    std::string b = Slurp(dir().file("bells"));
    return static_cast<int>(std::count(b.begin(), b.end(), '\n'));
  }
  std::string PaneModes() const {
    std::string out;
    if (std::FILE* p = popen(("stty -g <" + Tty()).c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
      pclose(p);
    }
    return out;
  }

 private:
  // The program with what the case asks for around it.
  static std::string Script(const dvtest::TempDir& dir, const Options& o) {
    if (o.withGame) dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
    std::ofstream script(dir.file("run.sh"));
    script << "export TERM=" << o.term << " LC_ALL=" << o.locale << "\n"
           << (o.terminfo.empty() ? "" : "export TERMINFO=" + o.terminfo + "\n")
           << (o.noLeakCheck ? "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n" : "")
           << (o.ownGroup ? kOwnGroup : "") << "dash -c 'echo $$ >pid; " << o.before << "\nexec \"$0\" \"$@\"' "
           << o.wrapper << " " << DV_BINARY << (o.stdoutToFile ? " >out.txt" : "") << (o.stdoutClosed ? " >&-" : "")
           << (o.stderrToFile ? " 2>err.txt" : "") << (o.stdinFromNull ? " </dev/null" : "") << "\n";
    return dir.file("run.sh");
  }
};

// The terminal as the shell had it: the modes, the normal screen, the cursor
// shown, keypad mode off.
::testing::AssertionResult TerminalBack(const PaneRun& run) {
  if (!run.ModesRestored()) return ::testing::AssertionFailure() << "modes not restored";
  if (run.Alternate()) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!run.CursorVisible()) return ::testing::AssertionFailure() << "cursor hidden";
  if (run.Keypad()) return ::testing::AssertionFailure() << "keypad mode on";
  return ::testing::AssertionSuccess();
}

// Each test runs the program in a pane of its own, where tmux and dash are
// installed. Wrapped in ASSERT_NO_FATAL_FAILURE, a step that fails ends the
// test.
class TmuxHost : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TMUX(); }
  // The program started.
  void Start(const Options& o = {}) {
    run.emplace(o);
    ASSERT_TRUE(run->ok());
  }
  // Its screen up.
  void Open(const Options& o = {}) {
    ASSERT_NO_FATAL_FAILURE(Start(o));
    ASSERT_TRUE(WaitUntil([&] { return run->ShowsEditor(); })) << run->Screen();
  }
  // The run over with `status`, the terminal as the shell had it.
  void Ends(int status) {
    ASSERT_TRUE(run->Ended()) << run->Screen();
    EXPECT_EQ(run->Status(), status);
    EXPECT_TRUE(TerminalBack(*run));
  }

  std::optional<PaneRun> run;
};

// A direct-colour terminal description (tmux passes 24-bit colour through).
std::string DirectColourTerminfo(const dvtest::TempDir& dir) {
  std::ofstream(dir.file("direct.ti"))
      << "dvtest-direct|direct colour,\n"
         "\tRGB, colors#0x1000000, pairs#0x10000,\n"
         "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48\\:2\\:\\:%p1%{65536}%/%d\\:%p1%{256}%/%{255}%&%d\\:%p1%{255}%&%d%;m,\n"
         "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38\\:2\\:\\:%p1%{65536}%/%d\\:%p1%{256}%/%{255}%&%d\\:%p1%{255}%&%d%;m,\n"
         "\tuse=tmux-256color,\n";
  std::string out = dir.file("terminfo");
  if (std::system(("tic -x -o " + out + " " + dir.file("direct.ti") + " 2>/dev/null").c_str()) != 0) return "";
  return out;
}

// The question after Esc, in place of the dialog's frame at column 18.
bool AsksToSave(const PaneRun& run) {
  auto rows = run.Rows();
  return rows.size() > 14 && rows[14].find("SAVE CHANGES") != std::string::npos;
}

// The menu bar (bright white, in a 256-colour terminal) is on the item.
bool BarOn(const PaneRun& run, const std::string& item) {
  for (const auto& r : run.Rows(true))
    if (r.find("\x1b[38;5;231m" + item) != std::string::npos) return true;
  return false;
}

// Per TERM and locale: the screen and its colours as the terminal shows
// them, the cursor hidden; Esc ends at once and puts everything back.
struct LookCase {
  const char* term;
  const char* locale;
  const char* blueCell;  // how capture-pane writes the panel's blue frame
  const char* frame;     // the frame's top row as capture-pane shows it
  const char* bar;       // the menu bar's bright white text
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.term << " in " << c.locale; }

// A test name of letters, digits and underscores.
std::string NameOf(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

class TerminalLooks : public TmuxHost, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TerminalLooks, ShowsTheScreenAndEscEndsIt) {
  const LookCase& c = GetParam();
  dvtest::TempDir terminfo;
  Options o;
  o.term = c.term;
  o.locale = c.locale;
  if (std::string(c.term) == "dvtest-direct") {
    o.terminfo = DirectColourTerminfo(terminfo);
    ASSERT_FALSE(o.terminfo.empty()) << "tic failed";
  }
  ASSERT_NO_FATAL_FAILURE(Open(o));
  std::string colours;
  for (const auto& r : run->Rows(true)) colours += r;
  EXPECT_NE(colours.find(c.blueCell), std::string::npos);
  EXPECT_NE(colours.find(c.bar), std::string::npos);
  EXPECT_EQ(run->Rows()[0].find(c.frame), 0u) << "the frame's glyphs";
  if (std::string(c.term) != "linux") {  // the Linux console has no alternate screen
    EXPECT_TRUE(run->Alternate());
  }
  EXPECT_FALSE(run->CursorVisible());

  auto t0 = Clock::now();
  run->Keys("Escape");
  ASSERT_TRUE(run->Ended()) << run->Screen();
  std::printf("%s in %s: Esc to exit status in %lld ms\n", c.term, c.locale,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()));
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_TRUE(run->GameUnchanged());
}

constexpr const char* k256 = "\x1b[38;5;231mINITIAL ARMOR";
constexpr const char* k8 = "\x1b[1m\x1b[37mINITIAL ARMOR";  // bright as bold

INSTANTIATE_TEST_SUITE_P(TmuxHost, TerminalLooks,
                         ::testing::Values(LookCase{"tmux-256color", "C.UTF-8", "38;5;19m", "▄▄▄▄", k256},
                                           LookCase{"xterm-256color", "C.UTF-8", "38;5;19m", "▄▄▄▄", k256},
                                           LookCase{"screen-256color", "C.UTF-8", "38;5;19m", "▄▄▄▄", k256},
                                           LookCase{"screen", "C.UTF-8", "34m", "▄▄▄▄", k8},
                                           LookCase{"xterm", "C.UTF-8", "34m", "▄▄▄▄", k8},
                                           LookCase{"linux", "C.UTF-8", "34m", "▄▄▄▄", k8},
                                           LookCase{"dvtest-direct", "C.UTF-8", "38;2;0;0;170m", "▄▄▄▄",
                                                    "\x1b[38;2;255;255;255mINITIAL ARMOR"},
                                           // No UTF-8: the block from the line-drawing set (tmux keeps its letter).
                                           LookCase{"tmux-256color", "C", "38;5;19m", "0000", "\x1b[38;5;231m"}),
                         [](const auto& info) {
                           return NameOf(std::string(info.param.term) + "_" + info.param.locale);
                         });

// Raw mode: the break, suspend and flow-control keys reach the program as
// keys (the main menu ignores them) instead of acting on it.
TEST_F(TmuxHost, ControlKeysAreKeys) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Keys are taken in order: the bar's move after them shows they came as
  // keys and were ignored.
  run->Keys("C-c C-z C-s C-q C-'\\' C-v Down");
  EXPECT_TRUE(WaitUntil([&] { return run->RowHas(16, "INITIAL HEALTH") && BarOn(*run, "INITIAL HEALTH"); }))
      << run->Screen();
  EXPECT_FALSE(run->Ended(0s)) << run->Screen();
  EXPECT_TRUE(run->ShowsEditor());
  run->Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Ends(0));
}

TEST_F(TmuxHost, StdoutRedirectedGetsNoEscapes) {
  Options o;
  o.stdoutToFile = true;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  run->Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_EQ(Slurp(run->dir().file("out.txt")), "");
}

TEST_F(TmuxHost, NoGameFileReportsAndWaitsForAKey) {
  Options o;
  o.withGame = false;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("Hit any key to return to system"); })) << run->Screen();
  EXPECT_TRUE(run->Shows("File not found in line 0 of module")) << run->Screen();
  EXPECT_FALSE(run->Alternate());
  EXPECT_TRUE(run->WaitsForAKey());
  EXPECT_FALSE(run->Ended(0s)) << "waits for the key";
  ASSERT_TRUE(run->PressUntilEnded("x"));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_FALSE(std::filesystem::exists(run->dir().file("DOOM.EXE")));
  EXPECT_FALSE(std::filesystem::exists(run->dir().file("doom.exe")));
}

// A terminal too small for 80 by 50 is left alone: the report in the normal
// screen, the modes as they were.
struct PaneSize {
  int columns, rows;
};
void PrintTo(const PaneSize& s, std::ostream* os) { *os << s.columns << "x" << s.rows; }

class TooSmall : public TmuxHost, public ::testing::WithParamInterface<PaneSize> {};

TEST_P(TooSmall, IsAnIllegalFunctionCall) {
  const auto [columns, rows] = GetParam();
  Options o;
  o.columns = columns;
  o.rows = rows;
  o.term = "xterm-256color";  // asks for 80 by 50 first; tmux does not grant it
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("Hit any key to return to system"); })) << run->Screen();
  EXPECT_TRUE(run->Shows("Illegal function call in line 0 of module")) << run->Screen();
  EXPECT_FALSE(run->Alternate());
  EXPECT_TRUE(run->CursorVisible());
  ASSERT_TRUE(run->PressUntilEnded("Enter"));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_TRUE(run->GameUnchanged());
  // After the end, on standard error: the size found, the size needed.
  const std::string hint = "doomvalues: this terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           " (columns x rows), the editor needs at least 80x50";
  EXPECT_TRUE(WaitUntil([&] { return run->ShowsJoined(hint); })) << run->Screen();
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, TooSmall, ::testing::Values(PaneSize{80, 49}, PaneSize{79, 50}, PaneSize{100, 25}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// With standard output in a file, that file gets exactly the report, as
// ever; the hint goes to standard error only when that is a terminal.
class TooSmallHint : public TmuxHost, public ::testing::WithParamInterface<bool> {};

TEST_P(TooSmallHint, OnlyOnATerminalsStandardError) {
  const bool stderrToFile = GetParam();
  const std::regex report(
      "\r\nIllegal function call in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  Options o;
  o.columns = 79;
  o.stdoutToFile = true;
  o.stderrToFile = stderrToFile;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  const std::string out = Slurp(run->dir().file("out.txt"));
  EXPECT_TRUE(std::regex_match(out, report)) << dvtest::Escaped(out);
  const std::string hint =
      "doomvalues: this terminal is 79x50 (columns x rows), the editor needs at least 80x50; how to get that: the "
      "README, section \"The terminal: 80 columns by 50 rows\", or man doomvalues, section DIAGNOSTICS";
  if (stderrToFile) {
    EXPECT_EQ(Slurp(run->dir().file("err.txt")), "") << "standard error is a file";
  } else {
    EXPECT_TRUE(run->ShowsJoined(hint)) << run->Screen();
  }
  EXPECT_TRUE(run->GameUnchanged());
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, TooSmallHint, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "StandardErrorInAFile" : "StandardErrorOnTheTerminal");
});

TEST_F(TmuxHost, ShrinkAndGrowBackRepaintsExactly) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string before = run->Screen();
  run->Tmux("resize-window -x 50 -y 20");
  ASSERT_TRUE(WaitUntil([&] { return run->Rows().size() == 20; }));
  EXPECT_TRUE(WaitUntil([&] { return run->Rows()[1].find("INITIAL ARMOR") != std::string::npos; })) << run->Screen();
  run->Tmux("resize-window -x 80 -y 50");
  EXPECT_TRUE(WaitUntil([&] { return run->Screen() == before; })) << run->Screen();
  // Still working: a value edited after the resize shows up.
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE"); })) << run->Screen();
  run->Keys("5 Enter");
  EXPECT_TRUE(WaitUntil([&] { return run->Rows()[1].find("INITIAL ARMOR  :  5 ") != std::string::npos; }))
      << run->Screen();
  run->Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("SAVE CHANGES"); }));
}

// Stopped from outside with a change pending: nothing saved, the terminal
// put back, 128 + the signal. The fatal signals put it back too.
class FromOutside : public TmuxHost, public ::testing::WithParamInterface<int> {};

TEST_P(FromOutside, ASignalEndsWithoutSaving) {
  const int sig = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open());
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE"); })) << run->Screen();
  run->Keys("5 Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Rows()[1].find("INITIAL ARMOR  :  5 ") != std::string::npos; }))
      << run->Screen();
  ASSERT_EQ(kill(run->Pid(), sig), 0);
  ASSERT_NO_FATAL_FAILURE(Ends(128 + sig));
  EXPECT_TRUE(run->GameUnchanged());
}

// Those that end the program from outside, and two that a crash raises.
std::vector<int> OutsideSignals() {
  std::vector<int> signals = dvtest::EndingSignals();
  signals.insert(signals.end(), {SIGSEGV, SIGABRT});
  return signals;
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, FromOutside, ::testing::ValuesIn(OutsideSignals()), dvtest::SignalCaseName);

// SIGXFSZ sent by another process ends the run like any ending signal,
// wherever the program waits for a key.
struct WaitCase {
  const char* name;
  bool withGame;
  const char* keys;  // from the editor's first screen
  const char* shown;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeSignalFromOutside : public TmuxHost, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FileSizeSignalFromOutside, EndsTheRunAtEachWait) {
  const WaitCase& c = GetParam();
  Options o;
  o.withGame = c.withGame;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  if (c.withGame) {
    ASSERT_TRUE(WaitUntil([&] { return run->ShowsEditor(); })) << run->Screen();
    EXPECT_TRUE(run->Keypad());
    for (std::string keys = c.keys; !keys.empty();) {
      const std::size_t step = keys.find('|');
      run->Keys(keys.substr(0, step));
      ASSERT_TRUE(run->WaitsForAKey());
      keys = step == std::string::npos ? "" : keys.substr(step + 1);
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return run->Shows(c.shown); })) << run->Screen();
  ASSERT_TRUE(run->WaitsForAKey());
  ASSERT_EQ(kill(run->Pid(), SIGXFSZ), 0);
  ASSERT_NO_FATAL_FAILURE(Ends(128 + SIGXFSZ));
  if (c.withGame) {
    EXPECT_TRUE(run->GameUnchanged());
  }
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, FileSizeSignalFromOutside,
                         ::testing::Values(WaitCase{"Menu", true, "", "DISCARD CHANGES"},
                                           WaitCase{"Dialog", true, "Enter|5", "ENTER VALUE ( 0 TO 200 )"},
                                           WaitCase{"ExitQuestion", true, "Enter|5 Enter|Escape", "SAVE CHANGES"},
                                           WaitCase{"KeyPrompt", false, "", "Hit any key to return to system"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program run by a tracer that the pane's script started (the tracer
// starts short-lived children of its own first).
int TracedProgram(int tracer) {
  int pid = -1;
  WaitUntil([&] {
    std::istringstream children(
        Slurp("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children"));
    for (int child; children >> child;) {
      std::error_code ec;
      if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", ec) ==
          std::filesystem::canonical(DV_BINARY))
        pid = child;
    }
    return pid > 0;
  });
  return pid;
}

// strace is installed and may trace here (a container may forbid it).
bool StraceAvailable() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

// From the main menu: SUPER VALUES, then Esc and SAVE CHANGES: the twelve writes of a save.
void SaveSuperValues(const PaneRun& run) {
  run.Keys("Down Down Down Down Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitUntil([&] { return run.Rows()[1].find("INITIAL ARMOR  :  200 ") != std::string::npos; }))
      << run.Screen();
  run.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(run); })) << run.Screen();
  run.Keys("Enter");
}

// DOOM.EXE after a whole save of SUPER VALUES.
std::vector<std::uint8_t> SuperValuesSaved() {
  std::vector<std::int64_t> super;
  for (const dvtest::KnownValue& k : dvtest::kKnownValues) super.push_back(k.presets[1]);
  return dvtest::Saved(dvtest::SampleBytes(), super);
}

// Sent by another process while a save is under way (each write slowed by
// the tracer): the save completes, then the run ends by the signal, the
// terminal put back. SIGXFSZ is held back by the save's mask; a fault
// signal is taken in by its handler during the writes and waits there.
class SignalDuringASave : public TmuxHost, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringASave, WaitsForTheWholeSave) {
  const int sig = GetParam();
  if (!StraceAvailable()) GTEST_SKIP() << "strace missing or not allowed to trace";
  Options o;
  o.wrapper = "strace -qq -o trace.txt -e trace=pwrite64,fsync -e inject=pwrite64:delay_enter=150000";
  o.noLeakCheck = true;
  o.before = "ulimit -c 0";
  ASSERT_NO_FATAL_FAILURE(Open(o));
  const int pid = TracedProgram(run->Pid());
  ASSERT_GT(pid, 0);
  ASSERT_NO_FATAL_FAILURE(SaveSuperValues(*run));
  // The first write landed: the four fixed bytes.
  const std::string file = run->dir().file("DOOM.EXE");
  ASSERT_TRUE(
      WaitUntil([&] { return dvtest::ValueAt(dvtest::ReadBytes(file), dvtest::kFixedBytesOffset, 4) == 0x2E45C700; }));
  ASSERT_EQ(kill(pid, sig), 0);
  EXPECT_NE(dvtest::ReadBytes(file), SuperValuesSaved()) << "the save was over before the signal";
  ASSERT_TRUE(run->Ended(60s)) << run->Screen();
  ASSERT_NO_FATAL_FAILURE(Ends(128 + sig));
  EXPECT_TRUE(dvtest::ReadBytes(file) == SuperValuesSaved());
  // Acted on after the flush.
  const std::string trace = Slurp(run->dir().file("trace.txt"));
  const std::string name = std::string("SIG") + sigabbrev_np(sig);
  EXPECT_LT(trace.rfind("fsync("), trace.find("+++ killed by " + name)) << trace;
  if (sig != SIGXFSZ) {
    EXPECT_LT(trace.find("--- " + name + " {si_signo=" + name + ", si_code=SI_USER"), trace.find("fsync(")) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, SignalDuringASave,
                         ::testing::Values(SIGXFSZ, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), dvtest::SignalCaseName);

// A write failing part-way through the save: the file as it was, byte for
// byte, and the report as for any failed save.
TEST_F(TmuxHost, AWriteFailingPartWayLeavesTheFileAsItWas) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace missing or not allowed to trace";
  Options o;
  o.wrapper = "strace -qq -o trace.txt -e trace=pwrite64,fsync -e inject=pwrite64:error=EIO:when=5";
  o.noLeakCheck = true;
  o.stdoutToFile = true;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  ASSERT_NO_FATAL_FAILURE(SaveSuperValues(*run));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_TRUE(run->GameUnchanged());
  const std::string out = Slurp(run->dir().file("out.txt"));
  EXPECT_TRUE(std::regex_match(
      out,
      std::regex("\r\nPath/File access error in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << dvtest::Escaped(out);
  // Four writes landed and were put back, then flushed.
  const std::string trace = Slurp(run->dir().file("trace.txt"));
  EXPECT_NE(trace.find("fsync("), std::string::npos) << trace;
}

// The file-size limit hit by the program's own writes: the save fails with
// nothing written ("Disk full"), the report goes where there is room for it
// or is lost, and the run ends as any fatal report does.
struct LimitCase {
  const char* name;
  const char* limit;
  bool reportKept;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public TmuxHost, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileSizeLimit, TheSaveFailsAndTheRunEndsWithTheReport) {
  const LimitCase& c = GetParam();
  Options o;
  o.stdoutToFile = true;
  o.before = std::string("ulimit -f ") + c.limit;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  ASSERT_NO_FATAL_FAILURE(SaveSuperValues(*run));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_TRUE(run->GameUnchanged());
  const std::string out = Slurp(run->dir().file("out.txt"));
  if (c.reportKept) {
    EXPECT_TRUE(std::regex_match(
        out, std::regex("\r\nDisk full in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << dvtest::Escaped(out);
  } else {
    EXPECT_EQ(out, "");
  }
}

// dash counts the limit in blocks of 512 bytes: one holds the report.
INSTANTIATE_TEST_SUITE_P(TmuxHost, FileSizeLimit,
                         ::testing::Values(LimitCase{"NoRoomAtAll", "0", false},
                                           LimitCase{"RoomForTheReport", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No descriptor to spare and standard output closed: the game file must
// not become standard output and take the report.
TEST_F(TmuxHost, NoDescriptorsAndStandardOutputClosedLeaveTheFileAlone) {
  if (dvtest::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime cannot start so";
  Options o;
  o.stdoutClosed = true;
  o.stdinFromNull = true;
  o.before = "ulimit -n 3";
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_TRUE(run->GameUnchanged());
}

TEST_F(TmuxHost, SuspendAndContinueRepaint) {
  if (std::system("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "python3 missing";
  Options o;
  o.ownGroup = true;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  const std::string before = run->Screen();
  const int pid = run->Pid();

  // SIGTSTP: the normal screen while stopped, the same screen after.
  kill(pid, SIGTSTP);
  EXPECT_TRUE(WaitUntil([&] { return !run->Alternate() && run->CursorVisible(); }));
  EXPECT_EQ(run->PaneModes(), Slurp(run->dir().file("modes.before"))) << "the modes of the start while stopped";
  kill(pid, SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return run->Alternate() && run->Screen() == before; })) << run->Screen();
  EXPECT_FALSE(run->CursorVisible());

  // SIGSTOP gives no warning: scribble on the screen meanwhile; SIGCONT
  // draws every cell again.
  kill(pid, SIGSTOP);
  std::string tty = run->Tty();
  { std::ofstream(tty) << "\x1b[5;5HSCRIBBLE\x1b[1;1H"; }
  EXPECT_TRUE(WaitUntil([&] { return run->Shows("SCRIBBLE"); }));
  kill(pid, SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return run->Screen() == before; })) << run->Screen();

  // Keys still arrive raw: Esc ends at once.
  run->Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Ends(0));
}

// A pane row from capture-pane -e as what a user sees, cell by cell: a
// blank shows only its background, a glyph its colours and attributes.
// Cells left out at the end of a row are blanks of no stated colour, taken
// as black (the screen is cleared to black). The colours carry on from one
// row to the next.
std::string SeenScreen(const std::vector<std::string>& rows) {
  std::string seen;
  std::string fg = "d", bg = "d";
  bool bold = false, blink = false, reverse = false, acs = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    std::vector<std::string> cells;
    auto background = [&] { return bg == "d" || bg == "16" || bg == "40" ? std::string("black") : bg; };
    for (std::size_t i = 0; i < row.size();) {
      unsigned char c = static_cast<unsigned char>(row[i]);
      if (c == 0x1B && i + 1 < row.size() && row[i + 1] == '[') {
        std::size_t end = row.find('m', i);
        if (end == std::string::npos) break;
        std::vector<std::string> p;
        std::stringstream params(row.substr(i + 2, end - i - 2));
        for (std::string v; std::getline(params, v, ';');) p.push_back(v);
        if (p.empty()) p.push_back("0");
        for (std::size_t k = 0; k < p.size(); ++k) {
          int v = p[k].empty() ? 0 : std::stoi(p[k]);
          if (v == 0)
            fg = bg = "d", bold = blink = reverse = false;
          else if (v == 1)
            bold = true;
          else if (v == 5)
            blink = true;
          else if (v == 7)
            reverse = true;
          else if (v == 22)
            bold = false;
          else if (v == 25)
            blink = false;
          else if (v == 27)
            reverse = false;
          else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
            fg = std::to_string(v % 10 + (v >= 90 ? 8 : 0));
          else if (v == 39)
            fg = "d";
          else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
            bg =
                std::to_string(v % 10 + (v >= 100 ? 8 : 0)) == "0" ? "40" : std::to_string(v % 10 + (v >= 100 ? 8 : 0));
          else if (v == 49)
            bg = "d";
          else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == "5") {
            (v == 38 ? fg : bg) = p[k + 2];
            k += 2;
          }
        }
        i = end + 1;
        continue;
      }
      if (c == 0x0E || c == 0x0F) {
        acs = c == 0x0E;
        ++i;
        continue;
      }
      std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      std::string glyph = row.substr(i, n);
      i += n;
      if (glyph == " " && !reverse)
        cells.push_back("blank on " + background());
      else
        cells.push_back(glyph + (acs ? " acs" : "") + " " + fg + " on " + background() + (bold ? " bold" : "") +
                        (blink ? " blink" : "") + (reverse ? " reverse" : ""));
    }
    while (cells.size() < 80) cells.push_back("blank on black");
    for (std::size_t c = 0; c < cells.size(); ++c)
      seen += std::to_string(r + 1) + "," + std::to_string(c + 1) + " " + cells[c] + "\n";
  }
  return seen;
}

// Only the changed cells are sent, so every update leans on what the
// terminal already shows. After moves, an edit and the exit question, the
// pane (glyphs and colours) must be what a full repaint from a scribbled
// screen gives, per kind of terminal: background colour erase or none,
// 256/16/8 colours, line drawing in the C locale.
struct TermCase {
  const char* term;
  const char* locale;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.term << " in " << c.locale; }

class Updates : public TmuxHost, public ::testing::WithParamInterface<TermCase> {};

TEST_P(Updates, LeaveWhatAFullRepaintShows) {
  const TermCase& c = GetParam();
  Options o;
  o.term = c.term;
  o.locale = c.locale;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  auto pane = [&] { return SeenScreen(run->Rows(true)); };
  run->Keys("Down Up Up Down Down Down Down Up Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE"); })) << run->Screen();
  run->Keys("7 5 Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Rows()[3].find("INITIAL BULLETS:  75 ") != std::string::npos; }))
      << run->Screen();
  run->Keys("Down Down Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(*run); })) << run->Screen();
  // The whole update drawn: the program waits for the next key, and tmux
  // has taken in all it wrote.
  const int pid = run->Pid();
  ASSERT_TRUE(WaitUntil([&] { return WaitsForInput(pid); })) << Slurp("/proc/" + std::to_string(pid) + "/wchan");
  ASSERT_TRUE(run->CaughtUp());
  const std::string updated = pane();

  kill(pid, SIGSTOP);
  { std::ofstream(run->Tty()) << "\x1b[1;1H\x1b[7mSCRIBBLE\x1b[m"; }
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("SCRIBBLE"); }));
  kill(pid, SIGCONT);
  std::string repainted;
  EXPECT_TRUE(WaitUntil([&] { return (repainted = pane()) == updated; }, 10s)) << "updated:\n"
                                                                               << updated << "\nrepainted:\n"
                                                                               << repainted;
  run->Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Ends(0));
}

INSTANTIATE_TEST_SUITE_P(TmuxHost, Updates,
                         ::testing::Values(TermCase{"xterm-256color", "C.UTF-8"}, TermCase{"tmux-256color", "C.UTF-8"},
                                           TermCase{"xterm", "C.UTF-8"}, TermCase{"screen", "C.UTF-8"},
                                           TermCase{"tmux-256color", "C"}),
                         [](const auto& info) {
                           return NameOf(std::string(info.param.term) + "_" + info.param.locale);
                         });

// CPU time (user + system, in clock ticks) a process has used so far.
long CpuTicks(int pid) {
  std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Waiting for a key costs nothing; when the terminal goes away the program
// ends (it does not spin on dead input).
TEST_F(TmuxHost, WaitsIdleAndEndsOnHangUp) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int pid = run->Pid();
  ASSERT_TRUE(run->WaitsForAKey());
  // What is measured is a span of time: a second of waiting.
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long used = CpuTicks(pid) - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 10) << "CPU ticks used in a second of waiting";
  run->Tmux("kill-server");
  EXPECT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; })) << "still running after the hang-up";
  EXPECT_TRUE(run->GameUnchanged());
}

// The terminal gone while the hang-up reaches only the parent, which ignores
// it: at the break stop's key prompt the run ends as a hang-up (nothing
// saved), at the fatal report's the report is the outcome, and a save that
// was under way completes and ends the run as saved.
TEST_F(TmuxHost, TerminalGoneUnheardAtTheBreakPromptIsAHangUp) {
  Options o;
  o.parentIgnoresHangUp = true;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE ( 0 TO 200 )"); })) << run->Screen();
  run->Keys("1 C-c");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("Hit any key to return to system"); })) << run->Screen();
  ASSERT_TRUE(run->WaitsForAKey());
  run->Tmux("kill-server");
  ASSERT_TRUE(run->Ended());
  EXPECT_EQ(run->Status(), 128 + SIGHUP);
  EXPECT_TRUE(run->GameUnchanged());
}

TEST_F(TmuxHost, TerminalGoneUnheardAtTheReportPromptKeeps255) {
  Options o;
  o.parentIgnoresHangUp = true;
  o.withGame = false;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("Hit any key to return to system"); })) << run->Screen();
  ASSERT_TRUE(run->WaitsForAKey());
  run->Tmux("kill-server");
  ASSERT_TRUE(run->Ended());
  EXPECT_EQ(run->Status(), 255);
}

TEST_F(TmuxHost, TerminalGoneUnheardDuringASaveEndsSaved) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace missing or not allowed to trace";
  Options o;
  o.parentIgnoresHangUp = true;
  o.wrapper = "strace -qq -o trace.txt -e trace=pwrite64,fsync -e inject=pwrite64:delay_enter=150000";
  o.noLeakCheck = true;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  ASSERT_NO_FATAL_FAILURE(SaveSuperValues(*run));
  const std::string file = run->dir().file("DOOM.EXE");
  ASSERT_TRUE(
      WaitUntil([&] { return dvtest::ValueAt(dvtest::ReadBytes(file), dvtest::kFixedBytesOffset, 4) == 0x2E45C700; }));
  run->Tmux("kill-server");
  ASSERT_TRUE(run->Ended(60s));
  EXPECT_EQ(run->Status(), 0);
  EXPECT_TRUE(dvtest::ReadBytes(file) == SuperValuesSaved());
}

}  // namespace

namespace {

// The two ends that write on the program's own screen before the key prompt.
TEST_F(TmuxHost, BreakStopRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Open());
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE ( 0 TO 200 )"); })) << run->Screen();
  // The line editor shows the cursor where typing goes: column 19, row 15.
  EXPECT_TRUE(WaitUntil([&] { return run->CursorVisible(); }));
  EXPECT_EQ(run->Cursor(), "18,14");
  run->Keys("1 2");
  EXPECT_TRUE(WaitUntil([&] { return run->Cursor() == "20,14"; }));
  run->Keys("C-c");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("12*Break*") && run->Shows("Hit any key to return to system"); }))
      << run->Screen();
  ASSERT_TRUE(run->PressUntilEnded("x"));
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_TRUE(run->GameUnchanged());
}

// From the main menu: the dialog of MAXIMUM SHELLS (item 6), which types from column 19 of row 20.
void OpenMaxShellsDialog(const PaneRun& run) {
  run.Keys("Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitUntil([&] { return run.Shows("ENTER VALUE ( 0 TO   1000000)"); })) << run.Screen();
  ASSERT_TRUE(WaitUntil([&] { return run.Cursor() == "18,19"; }));
}

std::string Typed(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// "*Break*" goes right after the text, wrapping cell by cell: 58 characters
// end in column 76, so it takes columns 77 to 80 and goes on in the next
// row; the key prompt follows on the row after.
TEST_F(TmuxHost, BreakAfterTheTextWrapsCellByCell) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(OpenMaxShellsDialog(*run));
  run->Keys("-l " + Typed(58));
  ASSERT_TRUE(WaitUntil([&] { return run->Cursor() == "76,19"; })) << run->Screen();
  run->Keys("C-c");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("Hit any key to return to system"); })) << run->Screen();
  auto rows = run->Rows();
  ASSERT_GE(rows.size(), 22u);
  EXPECT_EQ(rows[19].substr(rows[19].size() - 4 - 58, 58 + 4), Typed(58) + "*Bre") << run->Screen();
  EXPECT_EQ(rows[20].substr(0, 3), "ak*") << run->Screen();
  EXPECT_EQ(rows[21].find("Hit any key to return to system"), 0u) << run->Screen();
  ASSERT_TRUE(run->PressUntilEnded("x"));
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_TRUE(run->GameUnchanged());
}

// 62 characters from column 19 fill the row to column 80: the cursor is
// after them in column 1 of the next row, Left shows it on the last one in
// column 80, Right takes it back.
TEST_F(TmuxHost, CursorAfterColumn80IsOnTheNextRow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(OpenMaxShellsDialog(*run));
  auto cursorAt = [&](const char* where) {
    return WaitUntil([&] { return run->CursorVisible() && run->Cursor() == where; });
  };
  run->Keys("-l " + Typed(61));
  EXPECT_TRUE(cursorAt("79,19")) << run->Cursor();
  run->Keys("-l " + Typed(1));
  EXPECT_TRUE(cursorAt("0,20")) << run->Cursor();
  run->Keys("Left");
  EXPECT_TRUE(cursorAt("79,19")) << run->Cursor();
  run->Keys("Right");
  EXPECT_TRUE(cursorAt("0,20")) << run->Cursor();
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("INVALID ENTRY, PRESS A KEY..."); })) << run->Screen();
  run->Keys("x");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE ( 0 TO   1000000)"); })) << run->Screen();
  run->Keys("5 Enter");
  EXPECT_TRUE(WaitUntil([&] { return run->Rows()[6].find("MAX SHELLS     :  5 ") != std::string::npos; }))
      << run->Screen();
  run->Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(*run); })) << run->Screen();
  run->Keys("Down Enter");
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_TRUE(run->GameUnchanged());
}

// An immutable file opens for reading only; the save's first write fails.
class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)) {
    ok_ = std::system(("chattr +i " + path_ + " 2>/dev/null").c_str()) == 0;
  }
  ~Immutable() {
    if (ok_) std::system(("chattr -i " + path_ + " 2>/dev/null").c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

TEST_F(TmuxHost, FatalReportOnTheScreenThenRestored) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Immutable lock(run->dir().file("DOOM.EXE"));
  if (!lock.ok()) GTEST_SKIP() << "chattr +i refused here (needs root and a file system with inode flags)";
  ASSERT_TRUE(WaitUntil([&] { return run->ShowsEditor(); })) << run->Screen();
  run->Keys("Up Up Enter");  // item 15, SAVE CHANGES
  ASSERT_TRUE(WaitUntil([&] {
    return run->Shows("Path/File access error in line 0 of module DVEDITOR at address ") &&
           run->Shows("Hit any key to return to system");
  })) << run->Screen();
  ASSERT_TRUE(run->PressUntilEnded("x"));
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  EXPECT_TRUE(run->GameUnchanged());
}

}  // namespace

namespace {

// From the main menu: a value edited (the armour set to 5), and back.
void EditArmour(const PaneRun& run) {
  run.Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run.Shows("ENTER VALUE"); })) << run.Screen();
  run.Keys("5 Enter");
  ASSERT_TRUE(WaitUntil([&] { return run.Rows()[1].find("INITIAL ARMOR  :  5 ") != std::string::npos; }))
      << run.Screen();
}

// Alt with a key is one key: the main menu rings the bell for it and goes
// on; it never answers the exit question, quits, or moves the bar. So does
// a character the PC has no code for.
TEST_F(TmuxHost, AltKeysAreOneKeyThatRingsTheBell) {
  ASSERT_NO_FATAL_FAILURE(Start());
  run->WatchBells();
  ASSERT_TRUE(WaitUntil([&] { return run->ShowsEditor(); })) << run->Screen();
  // In the line editor Alt+X leaves the typed line as it was.
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Shows("ENTER VALUE"); })) << run->Screen();
  run->Keys("1 2");
  ASSERT_TRUE(WaitUntil([&] { return run->Cursor() == "20,14"; }));
  const std::string typed = run->Rows()[14];
  run->Keys("M-x");
  ASSERT_TRUE(WaitUntil([&] { return run->Bells() == 1; })) << "Alt+X in the line editor";
  EXPECT_EQ(run->Rows()[14], typed);
  EXPECT_EQ(run->Cursor(), "20,14");
  run->Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return run->Rows()[1].find("INITIAL ARMOR  :  12 ") != std::string::npos; }))
      << run->Screen();
  const std::string menu = run->Screen();

  int bells = 1;
  for (const char* key : {"M-Enter", "M-x", "M-h", "M-X", "-l €", "-l ж"}) {
    run->Keys(key);
    ++bells;
    ASSERT_TRUE(WaitUntil([&] { return run->Bells() == bells; })) << key << "\n" << run->Screen();
    EXPECT_FALSE(run->Ended(0s)) << key;
    EXPECT_FALSE(AsksToSave(*run)) << key;
    EXPECT_EQ(run->Screen(), menu) << key;
  }
  run->Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(*run); })) << run->Screen();
  run->Keys("Down Enter");  // DISCARD CHANGES
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  EXPECT_TRUE(run->GameUnchanged());
}

// A second copy on the same file stops at start-up; the first one is not
// disturbed and still saves.
TEST_F(TmuxHost, ASecondCopyOnTheSameFileIsPermissionDenied) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(EditArmour(*run));
  const std::string screen = run->Screen();
  run->Tmux("new-window -d 'cd " + run->dir().path() + " && " + DV_BINARY +
            " >second.out; echo $? >second.tmp; mv second.tmp second.status'");
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(run->dir().file("second.status")); }));
  EXPECT_EQ(Slurp(run->dir().file("second.status")), "255\n");
  EXPECT_EQ(Slurp(run->dir().file("second.out")).find("\r\nPermission denied in line 0 of module DVEDITOR at address "),
            0u)
      << Slurp(run->dir().file("second.out"));
  EXPECT_TRUE(run->GameUnchanged());
  EXPECT_FALSE(run->Ended(0s));
  EXPECT_EQ(run->Screen(), screen);

  run->Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(*run); })) << run->Screen();
  run->Keys("Enter");  // SAVE CHANGES
  ASSERT_NO_FATAL_FAILURE(Ends(0));
  // The sample with the armour and the fixed bytes ahead of it, and nothing else.
  std::vector<std::int64_t> values = dvtest::SampleValues();
  values[0] = 5;
  EXPECT_TRUE(dvtest::ReadBytes(run->dir().file("DOOM.EXE")) == dvtest::Saved(dvtest::SampleBytes(), values));
}

// DOOM.EXE replaced or removed while the editor is open: the save writes
// nothing and fails, and the report stays on the terminal after the end,
// with the key prompt and without it.
struct GoneCase {
  const char* name;
  const char* shell;  // run in the directory while the editor is open
  const char* message;
  bool prompt;
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class FileGone : public TmuxHost, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(FileGone, TheSaveFailsAndTheReportStays) {
  const GoneCase& c = GetParam();
  Options o;
  o.stdinFromNull = !c.prompt;
  ASSERT_NO_FATAL_FAILURE(Open(o));
  ASSERT_NO_FATAL_FAILURE(EditArmour(*run));
  ASSERT_EQ(std::system(("cd " + run->dir().path() + " && " + c.shell).c_str()), 0);
  run->Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return AsksToSave(*run); })) << run->Screen();
  run->Keys("Enter");
  const std::string report = std::string(c.message) + " in line 0 of module DVEDITOR at address ";
  if (c.prompt) {
    ASSERT_TRUE(WaitUntil([&] { return run->Shows(report) && run->Shows("Hit any key to return to system"); }))
        << run->Screen();
    ASSERT_TRUE(run->PressUntilEnded("x"));
  }
  ASSERT_NO_FATAL_FAILURE(Ends(255));
  if (std::string(c.shell).rfind("rm", 0) == 0) {
    EXPECT_FALSE(std::filesystem::exists(run->dir().file("DOOM.EXE")));
  } else {
    EXPECT_TRUE(run->GameUnchanged()) << "the file now named DOOM.EXE";
  }
  // Back on the normal screen, the report is what the terminal shows.
  EXPECT_TRUE(run->Shows(report)) << run->Screen();
  EXPECT_FALSE(run->Shows("Hit any key"));
}

INSTANTIATE_TEST_SUITE_P(
    TmuxHost, FileGone,
    ::testing::Values(GoneCase{"MovedOver", "cp DOOM.EXE n && mv n DOOM.EXE", "Path/File access error", true},
                      GoneCase{"Removed", "rm DOOM.EXE", "File not found", true},
                      GoneCase{"MovedOverNoPrompt", "cp DOOM.EXE n && mv n DOOM.EXE", "Path/File access error", false},
                      GoneCase{"RemovedNoPrompt", "rm DOOM.EXE", "File not found", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
