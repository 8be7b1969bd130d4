// The real program on a pseudo-terminal as its controlling terminal: what
// it sends a terminal that answers as kitty does, or not at all, how every
// way it ends leaves the terminal, and what a terminal gone does to a run.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/device/TerminalModes.h"
#include "support/KnownValues.h"
#include "support/PtyTerminal.h"
#include "support/TestSupport.h"

namespace {

using dvtest::kAsk;
using dvtest::kEnter;
using dvtest::kHide;
using dvtest::kLeave;
using dvtest::kPlain;
using dvtest::Pty;
using dvtest::SameModes;
using dvtest::TestTerminfo;

// The real program on a terminal that answers as kitty does, or not at all.

const std::string kKittyAnswers = "\x1b[?0u\x1b[?2026;2$y\x1bP1$r2 q\x1b\\\x1b[?62;c";
const std::string kPush = "\x1b[>1u", kPop = "\x1b[<u";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct ProgramOnPty {
  explicit ProgramOnPty(Pty& terminal) : pty(terminal) {
    dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  }
  void Start(std::vector<std::pair<std::string, std::string>> env = {}, const std::function<void()>& inChild = {}) {
    pid = pty.Spawn(dir.path(), env, inChild);
  }
  bool Heard(const std::string& text, std::size_t times = 1) {
    return dvtest::WaitUntil([&] { return Count(pty.Heard(), text) >= times; }, std::chrono::seconds(10));
  }
  // Keys once the program has read the last ones and its escape wait (25 ms)
  // has run out since, so that an Esc stays a key of its own however slowly
  // the program runs.
  void Keys(std::string_view bytes) {
    pty.Take();
    dvtest::WaitUntil([&] { return pty.InputPending() == 0; }, std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pty.Type(bytes);
  }
  ~ProgramOnPty() {
    if (pid > 0) Pty::Reap(pid, std::chrono::milliseconds(0));  // a case that failed halfway
  }
  std::optional<int> End(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    std::optional<int> status = Pty::Reap(pid, deadline);
    pid = -1;
    return status;
  }
  std::int64_t Armor() const {
    return dvtest::ValueAt(dvtest::ReadBytes(dir.file("DOOM.EXE")), dvtest::Known("InitialArmor").offset, 2);
  }
  std::int64_t Bullets() const {
    return dvtest::ValueAt(dvtest::ReadBytes(dir.file("DOOM.EXE")), dvtest::Known("InitialBullets").offset, 4);
  }

  Pty& pty;
  dvtest::TempDir dir;
  pid_t pid = -1;
};

// The real binary with no controlling terminal at all (a new session): the
// screen cannot open, the report goes to standard output, no key is awaited.
TEST(TerminalProgram, NoTerminalAtAllIsAnIllegalFunctionCall) {
  if (std::system("command -v setsid >/dev/null") != 0) GTEST_SKIP() << "setsid missing";
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  std::string cmd = "cd " + dir.path() + " && setsid -w " + DV_BINARY + " </dev/null >out.txt 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  std::string out;
  {
    auto bytes = dvtest::ReadBytes(dir.file("out.txt"));
    out.assign(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(out.find("\r\nIllegal function call in line 0 of module "), 0u) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no escapes in the report";
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == dvtest::SampleBytes());
}

// The protocol's flags are pushed once, after the answer, and popped at
// every end, the emergency one too; a stop pops them and the continue
// pushes them again. Esc comes in its own form and needs no escape wait:
// with ESCDELAY at ten seconds the run still ends at once.
struct KittyEnd {
  const char* id;  // in the test's name
  const char* name;
  std::function<void(ProgramOnPty&)> end;
  bool exited;
  int code;  // exit code, or the signal
  std::size_t pushes = 1;
  bool noRoom = false;  // a file-size limit of 0
};
const KittyEnd kKittyEnds[] = {
    {"FatalReport", "a fatal report (the save finds no room)",
     [](ProgramOnPty& r) {
       r.Keys("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");
       r.Keys("\x1b[27u");
       ASSERT_TRUE(r.Heard("DISCARD CHANGES", 2));  // the question
       r.Keys("\r");
       ASSERT_TRUE(r.Heard("Disk full") && r.Heard("Hit any key"));
       r.Keys("x");
     },
     true, 255, 1, true},
    {"Esc", "Esc", [](ProgramOnPty& r) { r.Keys("\x1b[27u"); }, true, 0},
    {"CtrlCInTheDialog", "Ctrl+C in the dialog",
     [](ProgramOnPty& r) {
       r.Keys("\r");
       r.Keys("\x1b[99;5u");
       ASSERT_TRUE(r.Heard("*Break*"));
       r.Keys("x");
     },
     true, 0},
    {"Sigterm", "SIGTERM", [](ProgramOnPty& r) { kill(r.pid, SIGTERM); }, false, SIGTERM},
    {"Sigsegv", "SIGSEGV", [](ProgramOnPty& r) { kill(r.pid, SIGSEGV); }, false, SIGSEGV},
    {"StopAndContinue", "stop and continue",
     [](ProgramOnPty& r) {
       kill(r.pid, SIGTSTP);
       ASSERT_TRUE(r.Heard(kPush, 2));
       r.Keys("\x1b[27u");
     },
     true, 0, 2},
};

void PrintTo(const KittyEnd& end, std::ostream* os) { *os << end.name; }

class KittyFlags : public testing::TestWithParam<KittyEnd> {};

TEST_P(KittyFlags, PushedOncePoppedAtEveryEnd) {
  const KittyEnd& c = GetParam();
  Pty pty(50, 80, "xterm-256color");
  pty.Answer(kAsk, kKittyAnswers);
  ProgramOnPty run(pty);
  run.Start({{"ESCDELAY", "10000"}}, [&c] {
    rlimit none{0, 0};
    if (c.noRoom) setrlimit(RLIMIT_FSIZE, &none);
  });
  ASSERT_TRUE(run.Heard(kPush)) << c.name;
  ASSERT_TRUE(run.Heard("DISCARD CHANGES")) << c.name;
  c.end(run);
  std::optional<int> status = run.End(std::chrono::seconds(5));
  ASSERT_TRUE(status.has_value()) << c.name << ": still running";
  if (c.exited) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.code) << c.name << ": status " << *status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.code) << c.name << ": status " << *status;
  }
  pty.Take();
  std::string all = pty.Heard();
  EXPECT_EQ(Count(all, kPush), c.pushes) << c.name;
  EXPECT_EQ(Count(all, kPop), c.pushes) << c.name;
  EXPECT_GT(all.rfind(kPop), all.rfind(kPush)) << c.name;
  EXPECT_LT(all.rfind(kPop), all.rfind("\x1b[?1049l")) << c.name << ": popped on the screen it was pushed on";
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(TerminalProgram, KittyFlags, testing::ValuesIn(kKittyEnds),
                         [](const testing::TestParamInfo<KittyEnd>& info) { return std::string(info.param.id); });

// A terminal that answers nothing: no push, and the escape wait as ever,
// whatever answers are still outstanding. Esc at the menu ends the run; Esc
// in the line editor erases the line (12 erased, 5 saved).
TEST(TerminalProgram, SilentTerminalEscStillActs) {
  {
    Pty pty(50, 80, "xterm-256color");
    ProgramOnPty run(pty);
    run.Start();
    ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
    run.Keys("\x1b");
    std::optional<int> status = run.End();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(Count(pty.Heard(), kPush), 0u);
  }
  {
    Pty pty(50, 80, "xterm-256color");
    ProgramOnPty run(pty);
    run.Start();
    ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
    for (std::string_view key : {"\r", "1", "2", "\x1b", "5", "\r", "\x1b", "\r"}) run.Keys(key);
    std::optional<int> status = run.End();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(run.Armor(), 5);
  }
}

// The real program with a change made and the question up when its
// terminal goes away: ended by the hang-up, or with 129 where it found the
// terminal gone first (a shell shows 129 either way), and DOOM.EXE as it was.
TEST(TerminalProgram, ATerminalGoneEndsTheRunWithNothingSaved) {
  Pty pty(50, 80, "xterm-256color");
  ProgramOnPty run(pty);
  run.Start();
  ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
  const std::vector<std::uint8_t> before = dvtest::ReadBytes(run.dir.file("DOOM.EXE"));
  for (std::string_view key : {"\r", "1", "2", "\r", "\x1b"}) run.Keys(key);
  ASSERT_TRUE(run.Heard("DISCARD CHANGES", 2));
  pty.HangUp();
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE((WIFEXITED(*status) && WEXITSTATUS(*status) == 129) ||
              (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP))
      << *status;
  EXPECT_EQ(dvtest::ReadBytes(run.dir.file("DOOM.EXE")), before);
}

// Answers that come late, after the run already ended (Esc typed ahead),
// on a quick terminal and on a slow link: the end reads them, so none
// reaches the next program on the terminal and none is echoed there.
class LateAnswers : public testing::TestWithParam<int> {};

TEST_P(LateAnswers, DoNotReachTheNextReader) {
  const int late = GetParam();
  Pty pty(50, 80, "xterm-256color");
  pty.Answer(kAsk, "\x1bP1$r2 q\x1b\\\x1b[?62;22c", std::chrono::milliseconds(late));
  pty.Type("\x1b");
  ProgramOnPty run(pty);
  run.Start({{"ESCDELAY", "1"}});  // over before the answers come
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << late << " ms: " << *status;
  std::this_thread::sleep_for(std::chrono::milliseconds(late + 100));  // anything later would have come by now
  pty.Take();
  std::string shown = pty.Heard();
  EXPECT_EQ(dvtest::Escaped(pty.Unread()), "") << late << " ms: left for the next reader";
  std::size_t end = shown.rfind("\x1b[?1049l");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(shown.find("^[", end), std::string::npos) << late << " ms: echoed: " << dvtest::Escaped(shown.substr(end));
}

INSTANTIATE_TEST_SUITE_P(TerminalProgram, LateAnswers, testing::Values(20, 300),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

// A terminal on a slow link: an answer cut in two, its rest coming only
// after the user's Down Down Enter opened the dialog for the bullets. The
// rest is no key, the keys in between still count: the user's 7 is saved.
// Past the answers' deadline every byte is a key again.
struct CutAnswer {
  const char* id;  // in the test's name
  const char* name;
  std::string first;  // sent on hearing the queries
  std::string rest;   // comes once the dialog is open
  const char* escDelay;
  bool pastDeadline;
  std::int64_t saved;
};
const CutAnswer kCutAnswers[] = {
    {"Attributes", "the attributes", "\x1b[?6", "2;22c", "10000", false, 7},
    {"CursorShape", "the cursor's shape", "\x1bP1$r2", " q\x1b\\\x1b[?62;22c", "10000", false, 7},
    {"RestNeverCame", "the rest never came, a second went by", "\x1b[?6", "12", "25", true, 127},
};

void PrintTo(const CutAnswer& cut, std::ostream* os) { *os << cut.name; }

class CutAnswers : public testing::TestWithParam<CutAnswer> {};

TEST_P(CutAnswers, TheRestIsNotTyped) {
  const CutAnswer& c = GetParam();
  Pty pty(50, 80, "xterm-256color");
  pty.Answer(kAsk, c.first);
  ProgramOnPty run(pty);
  run.Start({{"ESCDELAY", c.escDelay}});
  ASSERT_TRUE(run.Heard("DISCARD CHANGES")) << c.name;
  for (std::string_view key : {"\x1b[B", "\x1b[B", "\r"}) run.Keys(key);
  ASSERT_TRUE(run.Heard("ENTER VALUE")) << c.name;
  // The queries went out before the first frame.
  if (c.pastDeadline) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  pty.Type(c.rest);
  for (std::string_view key : {"7", "\r", "\x1b[A", "\x1b[A", "\r"}) run.Keys(key);  // SAVE CHANGES
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value()) << c.name;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.name << ": " << *status;
  EXPECT_EQ(run.Bullets(), c.saved) << c.name;
}

INSTANTIATE_TEST_SUITE_P(TerminalProgram, CutAnswers, testing::ValuesIn(kCutAnswers),
                         [](const testing::TestParamInfo<CutAnswer>& info) { return std::string(info.param.id); });

// The cursor's shape answered without the string's terminator, then the
// device attributes, then the user's Esc (right behind them, or typed
// within the escape wait): the Esc ends the run.
TEST(TerminalProgram, EscAfterAnAnswerWithoutItsTerminator) {
  const std::string answers = "\x1bP1$r2 q\x1b[?62;22c";
  for (bool behind : {true, false}) {
    Pty pty(50, 80, "xterm-256color");
    pty.Answer(kAsk, behind ? answers + "\x1b" : answers);
    ProgramOnPty run(pty);
    run.Start({{"ESCDELAY", behind ? "25" : "1000"}});
    if (!behind) {
      ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
      run.Keys("\x1b");
    }
    std::optional<int> status = run.End(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << (behind ? "behind the answers: " : "typed: ") << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
}

// The program as a job-control shell runs a job: in a process group of its
// own below a parent in the terminal's session (only then do the stop
// signals stop it), in the foreground or the background. The parent brings
// a background job to the foreground on SIGUSR1, as `fg` does, and ends
// as the program ends.
class Job {
 public:
  Job(ProgramOnPty& run, bool foreground) : run_(run) {
    run.pid = run.pty.Spawn(run.dir.path(), {}, {}, [foreground] { BecomeJob(foreground); });
    dvtest::WaitUntil(
        [&] {
          const std::string id = std::to_string(run.pid);
          program_ = std::atoi(dvtest::Slurp("/proc/" + id + "/task/" + id + "/children").c_str());
          return program_ > 0;
        },
        std::chrono::seconds(10));
  }
  ~Job() {
    if (::testing::Test::HasFailure() && program_ > 0) kill(program_, SIGKILL);  // a case that failed halfway
  }
  pid_t Program() const { return program_; }
  bool Stopped() const {
    return dvtest::WaitUntil(
        [&] {
          const std::string stat = dvtest::Slurp("/proc/" + std::to_string(program_) + "/stat");
          const auto close = stat.rfind(')');
          return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
        },
        std::chrono::seconds(10));
  }
  void Foreground() const { kill(run_.pid, SIGUSR1); }

 private:
  static void BecomeJob(bool foreground) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    const pid_t program = fork();
    if (program == 0) {
      sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      if (foreground) tcsetpgrp(0, getpgrp());
      signal(SIGTTOU, SIG_DFL);  // as a shell starts a job, whatever the tests' runner ignores
      signal(SIGTTIN, SIG_DFL);
      return;  // on to the program
    }
    setpgid(program, program);
    if (!foreground) {
      int sig = 0;
      sigwait(&usr1, &sig);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, program);
      kill(-program, SIGCONT);
    }
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  ProgramOnPty& run_;
  pid_t program_ = -1;
};

// Stopped from outside by SIGTSTP, SIGTTIN or SIGTTOU while in the
// foreground: the terminal given back before the stop (attributes, cursor
// shown, keypad mode off, the normal screen, the modes found at start),
// taken again on continue, every cell drawn again.
class StopFromOutside : public testing::TestWithParam<int> {};

TEST_P(StopFromOutside, GivesTheTerminalBack) {
  const int sig = GetParam();
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  const std::string name = sigabbrev_np(sig);
  Pty pty(50, 80, "dvtest-256");
  pty.Answer(kAsk, "\x1b[?62c");
  ProgramOnPty run(pty);
  Job job(run, true);
  ASSERT_GT(job.Program(), 0) << name;
  ASSERT_TRUE(run.Heard("DISCARD CHANGES")) << name;
  pty.Take();
  kill(job.Program(), sig);
  ASSERT_TRUE(job.Stopped()) << name;
  EXPECT_EQ(dvtest::Escaped(pty.Take()), dvtest::Escaped(kPlain + kLeave)) << name << ": given back";
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes())) << name << ": the modes while stopped";
  kill(job.Program(), SIGCONT);
  ASSERT_TRUE(run.Heard("DISCARD CHANGES", 2)) << name;
  const std::string again = pty.Take();
  EXPECT_EQ(dvtest::Escaped(again.substr(0, kEnter.size() + kHide.size())), dvtest::Escaped(kEnter + kHide))
      << name << ": taken again";
  EXPECT_NE(again.find("\x1b[H\x1b[2J"), std::string::npos) << name << ": drawn again";
  EXPECT_TRUE(SameModes(pty.Modes(), dv::ScreenModesFrom(pty.StartModes()))) << name;
  run.Keys("\x1b");
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value()) << name;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << name << ": " << *status;
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes())) << name;
}

INSTANTIATE_TEST_SUITE_P(TerminalProgram, StopFromOutside, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Started in the background, the program stops at its first change to the
// terminal, before anything is sent or changed; brought to the foreground
// it runs as ever.
TEST(TerminalProgram, AStartInTheBackgroundStopsBeforeChangingAnything) {
  Pty pty(50, 80, "xterm-256color");
  ProgramOnPty run(pty);
  Job job(run, false);
  ASSERT_GT(job.Program(), 0);
  ASSERT_TRUE(job.Stopped());
  pty.Take();
  EXPECT_EQ(dvtest::Escaped(pty.Heard()), "") << "sent before the stop";
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
  job.Foreground();
  ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
  run.Keys("\x1b");
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
}

// The real program: a paste that looks like the shape answer in the dialog
// types nothing, and the end puts back the shape the terminal reported.
TEST(TerminalProgram, APastedShapeAnswerIsNoAnswer) {
  Pty pty(50, 80, "xterm-256color");
  pty.Answer(kAsk, "\x1bP1$r4 q\x1b\\\x1b[?62;22c");
  ProgramOnPty run(pty);
  run.Start();
  ASSERT_TRUE(run.Heard("DISCARD CHANGES"));
  run.Keys("\r");
  run.Keys("\x1bP1$r6 q\x1b\\");
  run.Keys("\x03");
  ASSERT_TRUE(run.Heard("*Break*"));
  run.Keys("x");
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  pty.Take();
  std::string all = pty.Heard();
  EXPECT_NE(all.find("\x1b[4 q"), std::string::npos) << "the shape reported";
  EXPECT_EQ(all.find("\x1b[6 q"), std::string::npos) << "the shape pasted";
  std::size_t dialog = all.find("ENTER VALUE");
  ASSERT_NE(dialog, std::string::npos);
  EXPECT_EQ(all.find("6 q", dialog), std::string::npos) << "typed as text";
  EXPECT_EQ(all.find("Redo", dialog), std::string::npos);
}

}  // namespace
