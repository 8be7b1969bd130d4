// The terminal host on a pseudo-terminal: the bytes it sends for a frame and
// for a change, what it leaves behind, and keys typed on the other side.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/TerminalHost.h"
#include "platform/terminal/device/TerminalModes.h"
#include "platform/terminal/device/TerminalSignals.h"
#include "platform/terminal/screen/Terminfo.h"
#include "program/Program.h"
#include "support/TestSupport.h"

namespace {

using dv::Cell;
using dv::CellGrid;
using dv::CellIndex;
using dv::CursorShape;
using dv::CursorView;
using dv::Key;
using dv::TerminalHost;
using Clock = std::chrono::steady_clock;

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void SetEnv(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// A pseudo-terminal whose far side is read by a thread, as a terminal
// emulator would; the host is given the near side's name.
class Pty {
 public:
  Pty(int rows, int cols, const char* term) {
    const char* old = std::getenv("TERM");
    if (old) oldTerm_ = old;
    hadTerm_ = old != nullptr;
    SetEnv("TERM", term);
    setenv("LC_ALL", "C.UTF-8", 1);
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    name_ = name;
    tcgetattr(slave_, &start_);
    reader_ = std::thread([this] {
      char buffer[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        out_.append(buffer, static_cast<std::size_t>(n));
        heard_.append(buffer, static_cast<std::size_t>(n));
        for (Rule& rule : rules_)
          if (!rule.done && heard_.find(rule.query) != std::string::npos) {
            rule.done = true;
            rule.action();
          }
      }
    });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    close(slave_);
    SetEnv("TERM", hadTerm_ ? oldTerm_.c_str() : nullptr);
    unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, "C");
  }

  const std::string& name() const { return name_; }
  // Answers `query`, once, the way a terminal would, `late` after hearing it.
  void Answer(std::string query, std::string reply, std::chrono::milliseconds late = {}) {
    OnHeard(std::move(query), [this, reply, late] {
      std::this_thread::sleep_for(late);
      (void)!write(master_, reply.data(), reply.size());
    });
  }
  // Does `action` once `query` has been heard (on the reader's thread).
  void OnHeard(std::string query, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back(Rule{std::move(query), std::move(action)});
  }
  // Everything the terminal received so far.
  std::string Heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }
  // The real program on this terminal as its controlling terminal, in
  // `directory`, with `env` added; its process id.
  pid_t Spawn(const std::string& directory, const std::vector<std::pair<std::string, std::string>>& env = {},
              const std::function<void()>& inChild = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      if (inChild) inChild();
      rlimit noCore{0, 0};  // the fatal signals sent leave no core behind
      setrlimit(RLIMIT_CORE, &noCore);
      setsid();
      int tty = open(name_.c_str(), O_RDWR);
      if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
      for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
      // Nothing else of the test's: holding the far side would keep a hang-up away.
      close_range(3, ~0U, 0);
      if (chdir(directory.c_str()) != 0) _exit(126);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      execl(DV_BINARY, DV_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // The wait status of `pid`, or nothing if it had not ended by the deadline
  // (then it is killed).
  static std::optional<int> Reap(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    auto until = Clock::now() + deadline;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      if (Clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Typed bytes the program has not read yet.
  int InputPending() const {
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }
  // What a program reading the terminal next would get, without waiting.
  std::string Unread() {
    termios raw = Modes();
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    SetModes(raw);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  // Everything the terminal received since the last call, once it has been
  // quiet for a moment.
  std::string Take() {
    std::string seen;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::lock_guard<std::mutex> lock(mutex_);
      if (out_.empty()) return seen;
      seen += out_;
      out_.clear();
    }
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void SetModes(const termios& t) { tcsetattr(slave_, TCSANOW, &t); }
  void Resize(int rows, int cols) {
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    raise(SIGWINCH);  // not our controlling terminal, so tell ourselves
  }
  void HangUp() {
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const termios& StartModes() const { return start_; }

 private:
  int master_ = -1, slave_ = -1;
  std::string name_;
  termios start_{};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string out_;
  struct Rule {
    std::string query;
    std::function<void()> action;
    bool done = false;
  };
  std::string heard_;
  std::vector<Rule> rules_;
  std::string oldTerm_;
  bool hadTerm_ = false;
};

// Terminal descriptions of the tests' own, compiled at run time, so that no
// exact byte depends on this machine's terminfo database. TERMINFO points
// at them while the object lives.
class TestTerminfo {
 public:
  TestTerminfo() {
    std::ofstream(dir_.file("test.ti")) << kSource;
    std::string out = dir_.file("terminfo");
    ok_ = std::system(("tic -x -o " + out + " " + dir_.file("test.ti") + " 2>/dev/null").c_str()) == 0;
    if (const char* old = std::getenv("TERMINFO")) old_ = old;
    hadOld_ = std::getenv("TERMINFO") != nullptr;
    setenv("TERMINFO", out.c_str(), 1);
  }
  ~TestTerminfo() { SetEnv("TERMINFO", hadOld_ ? old_.c_str() : nullptr); }
  bool ok() const { return ok_; }

  // An xterm-like terminal with 256 colours and cursor styles; one like the
  // Linux console (no alternate screen, its own cursor sizes, the line
  // drawing set to enable); one without cursor addressing; an xterm by
  // name, which is asked to resize; and the corners of an entry: a "$<>"
  // that is no padding, auto-wrap that can be switched on but not off,
  // colours without a single pair.
  static constexpr const char* kSource =
      "dvtest-256|test terminal,\n"
      "\tam, bce, msgr, xenl, colors#256, cols#80, lines#24, pairs#65536,\n"
      "\tbel=^G, blink=\\E[5m, bold=\\E[1m, civis=\\E[?25l, clear=\\E[H\\E[2J, cnorm=\\E[?12l\\E[?25h,\n"
      "\tcr=\\r, csr=\\E[%i%p1%d;%p2%dr, cub=\\E[%p1%dD, cub1=^H, cud=\\E[%p1%dB, cud1=\\n,\n"
      "\tcuf=\\E[%p1%dC, cuf1=\\E[C, cup=\\E[%i%p1%d;%p2%dH, cuu=\\E[%p1%dA, cuu1=\\E[A,\n"
      "\tech=\\E[%p1%dX, el=\\E[K, home=\\E[H, hpa=\\E[%i%p1%dG, vpa=\\E[%i%p1%dd,\n"
      "\top=\\E[39;49m, rev=\\E[7m, rmam=\\E[?7l, smam=\\E[?7h, rmcup=\\E[?1049l, smcup=\\E[?1049h,\n"
      "\trmir=\\E[4l, rmkx=\\E[?1l\\E>, smkx=\\E[?1h\\E=, sgr0=\\E(B\\E[m,\n"
      "\tsmacs=\\E(0, rmacs=\\E(B, acsc=qqxxllkkjjmm,\n"
      "\tsetab=\\E[48;5;%p1%dm, setaf=\\E[38;5;%p1%dm,\n"
      "\tkcub1=\\EOD, kcud1=\\EOB, kcuf1=\\EOC, kcuu1=\\EOA,\n"
      "\tSs=\\E[%p1%d q, Se=\\E[2 q,\n"
      "dvtest-soft|test terminal like a console,\n"
      "\tcolors#8, pairs#64, el=\\E[K$<3/>, setab=\\E[4%p1%dm, setaf=\\E[3%p1%dm,\n"
      "\tcivis=\\E[?25l\\E[?1c, cnorm=\\E[?25h\\E[?0c, enacs=\\E)0, smcup@, rmcup@, smkx@, rmkx@, Ss@, Se@,\n"
      "\tuse=dvtest-256,\n"
      "dvtest-nocup|test terminal without cursor addressing,\n"
      "\tcup@, smacs@, rmacs@, colors@, pairs@, Ss@, use=dvtest-256,\n"
      "xterm-dvtest|test terminal named as an xterm,\n"
      "\tuse=dvtest-256,\n"
      "dvtest-pad|test terminal with an empty padding,\n"
      "\trmir=\\E[4l$<>, use=dvtest-256,\n"
      "dvtest-wrapon|test terminal whose auto-wrap cannot be switched off,\n"
      "\trmam@, use=dvtest-256,\n"
      "dvtest-nopairs|test terminal with colours and no pairs,\n"
      "\tpairs#0, use=dvtest-256,\n";

 private:
  dvtest::TempDir dir_;
  bool ok_ = false;
  std::string old_;
  bool hadOld_ = false;
};

#define REQUIRE_TEST_TERMINFO(t) \
  if (!(t).ok()) GTEST_SKIP() << "tic missing or failed"

// What the test terminal is sent to take the screen over, and to give it back.
const std::string kEnter = "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h\x1b[?1h\x1b=";
// The queries: the kitty keyboard flags, synchronized output, the cursor's
// shape, the device attributes.
const std::string kAsk = "\x1b[?u\x1b[?2026$p\x1bP$q q\x1b\\\x1b[c";
const std::string kHide = "\x1b[?25l";
const std::string kPlain = "\x1b(B\x1b[m\x1b[39;49m";
// Newest first: cursor shown, keypad mode off, the normal screen.
const std::string kLeave = "\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[50;1H\x1b[?1049l\r";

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
TEST(TerminalHost, TheLastCellIsPlacedWithoutScrolling) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux"}) {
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
    {
      std::FILE* f = std::fopen(dir.file("frame").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(frameBytes.data(), 1, frameBytes.size(), f);
      std::fclose(f);
    }
    std::string tmux = "tmux -L dvlast-" + std::to_string(getpid()) + " ";
    std::string cmd = tmux + "-f /dev/null new-session -d -x 80 -y 50 \"TERM=" + term + " stty raw -echo; cat " +
                      dir.file("frame") + "; touch " + dir.file("shown") + "; exec sleep 600\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 300 && access(dir.file("shown").c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string screen;
    if (std::FILE* p = popen((tmux + "capture-pane -p").c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) screen.append(buffer, n);
      pclose(p);
    }
    std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
    std::vector<std::string> rows;
    for (std::size_t start = 0, nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
      rows.push_back(screen.substr(start, nl - start));
    ASSERT_EQ(rows.size(), 50u) << term << "\n" << screen;
    EXPECT_EQ(rows[0].substr(0, 3), "TOP") << term << ": nothing scrolled\n" << screen;
    EXPECT_EQ(rows[49].size(), 80u) << term << "\n" << screen;
    if (rows[49].size() >= 10) {
      EXPECT_EQ(rows[49].substr(rows[49].size() - 10), "BOTTOMRGHT") << term << "\n" << screen;
    }
  }
}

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

// What the host reads from an entry, per entry of the tests' own.
TEST(Terminfo, WhatEachEntrySays) {
  struct Case {
    const char* term;
    dv::ColorDepth depth;
    dv::ShapeControl shape;
    std::string enter, leave;
    std::string lineGlyph;  // a horizontal line outside a UTF-8 locale
    bool lineInAltSet;
  };
  const Case cases[] = {
      {"dvtest-256", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
      // The line-drawing set enabled first; no alternate screen to leave.
      {"dvtest-soft", dv::ColorDepth::Eight, dv::ShapeControl::LinuxSoft, "\x1b)0\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h",
       "\x1b[50;1H\r", "q", true},
      {"dvtest-nocup", dv::ColorDepth::None, dv::ShapeControl::None, "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h",
       "\x1b[?1049l\r", "q", false},
      // "$<>" holds no delay: sent as it is.
      {"dvtest-pad", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l$<>\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
      // Auto-wrap switched on only where it can be switched off again.
      {"dvtest-wrapon", dv::ColorDepth::Palette, dv::ShapeControl::Decscusr, "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l",
       "\x1b[50;1H\x1b[?1049l\r", "q", true},
      {"dvtest-nopairs", dv::ColorDepth::None, dv::ShapeControl::Decscusr,
       "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h", "\x1b[50;1H\x1b[?1049l\r", "q", true},
  };
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  int null = open("/dev/null", O_WRONLY);
  const auto glyphs = dv::ChooseGlyphs([](char32_t) { return false; });
  for (const Case& c : cases) {
    auto info = dv::Terminfo::Load(c.term, null);
    ASSERT_NE(info, nullptr) << c.term;
    EXPECT_EQ(dv::DepthOf(*info), c.depth) << c.term;
    EXPECT_EQ(dv::ShapeControlOf(*info), c.shape) << c.term;
    EXPECT_EQ(dvtest::Escaped(dv::ScreenEnter(*info, 50)), dvtest::Escaped(c.enter)) << c.term;
    EXPECT_EQ(dvtest::Escaped(dv::ScreenLeave(*info, 50)), dvtest::Escaped(c.leave)) << c.term;
    auto bytes = dv::GlyphBytesFor(glyphs, *info);
    EXPECT_EQ(bytes[0xC4].bytes, c.lineGlyph) << c.term;
    EXPECT_EQ(bytes[0xC4].acs, c.lineInAltSet) << c.term;
    EXPECT_EQ(bytes['A'].bytes, "A") << c.term;
    EXPECT_EQ(bytes[0x01].bytes, std::string(1, dv::AsciiFor(0x01))) << c.term << ": a stand-in";
  }
  EXPECT_EQ(dv::Terminfo::Load("no-such-terminal", null), nullptr);
  EXPECT_EQ(dv::Terminfo::Load("", null), nullptr);
  close(null);
}

// Strings come as they are sent: padding is left out, parameters filled in.
TEST(Terminfo, StringsWithoutPaddingAndWithParameters) {
  TestTerminfo terminfo;
  REQUIRE_TEST_TERMINFO(terminfo);
  int null = open("/dev/null", O_WRONLY);
  auto info = dv::Terminfo::Load("dvtest-soft", null);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Str(dv::Cap::El), "\x1b[K");
  EXPECT_EQ(info->Param(dv::Cap::Cup, 49, 79), "\x1b[50;80H");
  EXPECT_EQ(info->Param(dv::Cap::Setaf, 4), "\x1b[34m");
  EXPECT_EQ(info->Str(dv::Cap::Smcup), "") << "cancelled";
  EXPECT_FALSE(info->Has(dv::Cap::Smcup));
  EXPECT_EQ(dv::BellString(*info), "\a");
  close(null);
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

// The real binary with no controlling terminal at all (a new session): the
// screen cannot open, the report goes to standard output, no key is awaited.
TEST(TerminalHost, NoTerminalAtAllIsAnIllegalFunctionCall) {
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
  for (auto [value, ms] : {std::pair<const char*, int>{nullptr, 25}, {"80", 80}, {"0", 0}, {"soon", 25}, {"-5", 25}}) {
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
  std::int64_t Armor() const { return dvtest::ValueAt(dvtest::ReadBytes(dir.file("DOOM.EXE")), 324776, 2); }

  Pty& pty;
  dvtest::TempDir dir;
  pid_t pid = -1;
};

// The protocol's flags are pushed once, after the answer, and popped at
// every end, the emergency one too; a stop pops them and the continue
// pushes them again. Esc comes in its own form and needs no escape wait:
// with ESCDELAY at ten seconds the run still ends at once.
TEST(TerminalHost, KittyKeyboardFlagsPushedOncePoppedAtEveryEnd) {
  struct Case {
    const char* name;
    std::function<void(ProgramOnPty&)> end;
    bool exited;
    int code;  // exit code, or the signal
    std::size_t pushes = 1;
    bool noRoom = false;  // a file-size limit of 0
  };
  const Case cases[] = {
      {"a fatal report (the save finds no room)",
       [](ProgramOnPty& r) {
         r.Keys("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");
         r.Keys("\x1b[27u");
         ASSERT_TRUE(r.Heard("DISCARD CHANGES", 2));  // the question
         r.Keys("\r");
         ASSERT_TRUE(r.Heard("Disk full") && r.Heard("Hit any key"));
         r.Keys("x");
       },
       true, 255, 1, true},
      {"Esc", [](ProgramOnPty& r) { r.Keys("\x1b[27u"); }, true, 0},
      {"Ctrl+C in the dialog",
       [](ProgramOnPty& r) {
         r.Keys("\r");
         r.Keys("\x1b[99;5u");
         ASSERT_TRUE(r.Heard("*Break*"));
         r.Keys("x");
       },
       true, 0},
      {"SIGTERM", [](ProgramOnPty& r) { kill(r.pid, SIGTERM); }, false, SIGTERM},
      {"SIGSEGV", [](ProgramOnPty& r) { kill(r.pid, SIGSEGV); }, false, SIGSEGV},
      {"stop and continue",
       [](ProgramOnPty& r) {
         kill(r.pid, SIGTSTP);
         ASSERT_TRUE(r.Heard(kPush, 2));
         r.Keys("\x1b[27u");
       },
       true, 0, 2},
  };
  for (const Case& c : cases) {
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
}

// A terminal that answers nothing: no push, and the escape wait as ever,
// whatever answers are still outstanding. Esc at the menu ends the run; Esc
// in the line editor erases the line (12 erased, 5 saved).
TEST(TerminalHost, SilentTerminalEscStillActs) {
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
TEST(TerminalHost, ATerminalGoneEndsTheRunWithNothingSaved) {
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

// Answers that come late, after the run already ended (Esc typed ahead):
// the end reads them, so none reaches the next program on the terminal
// and none is echoed there.
TEST(TerminalHost, LateAnswersDoNotReachTheNextReader) {
  Pty pty(50, 80, "xterm-256color");
  pty.Answer(kAsk, "\x1bP1$r2 q\x1b\\\x1b[?62;22c", std::chrono::milliseconds(20));
  pty.Type("\x1b");
  ProgramOnPty run(pty);
  run.Start({{"ESCDELAY", "1"}});  // over before the answers come
  std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // anything later would have come by now
  pty.Take();
  std::string shown = pty.Heard();
  EXPECT_EQ(dvtest::Escaped(pty.Unread()), "") << "left for the next reader";
  std::size_t end = shown.rfind("\x1b[?1049l");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(shown.find("^[", end), std::string::npos) << "echoed: " << dvtest::Escaped(shown.substr(end));
}

// The real program: a paste that looks like the shape answer in the dialog
// types nothing, and the end puts back the shape the terminal reported.
TEST(TerminalHost, APastedShapeAnswerIsNoAnswer) {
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
