// The terminal host on a pseudo-terminal: the bytes it sends for a frame and
// for a change, what it leaves behind, and keys typed on the other side.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TerminalHost.h"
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
  if (value) setenv(name, value, 1);
  else unsetenv(name);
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
        if (!query_.empty() && heard_.find(query_) != std::string::npos) {
          (void)!write(master_, reply_.data(), reply_.size());
          query_.clear();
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
  // Answers `query`, once, the way a terminal would.
  void Answer(std::string query, std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    query_ = std::move(query);
    reply_ = std::move(reply);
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
  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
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
  std::string heard_, query_, reply_;
  std::string oldTerm_;
  bool hadTerm_ = false;
};



// The exact bytes under xterm-256color: the screen cleared to black once,
// then only cells that look different, colours only when they change (fg
// and bg joined in one sequence), the shortest motion, no reset at the end.
TEST(TerminalHost, FrameThenOnlyTheChangesThenNothing) {
  Pty pty(50, 80, "xterm-256color");
  {
    TerminalHost host(pty.name());
    host.DisableBreak();
    ASSERT_TRUE(host.OpenScreen());
    EXPECT_EQ(host.Depth(), dv::ColorDepth::Palette);
    std::string opened = pty.Take();
    EXPECT_NE(opened.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
    EXPECT_NE(opened.find("\x1b[?25l"), std::string::npos) << "cursor hidden";

    CellGrid frame = dvtest::BlankGrid();
    dvtest::PutText(frame, 1, 1, "AB", 0x1F);
    dvtest::PutText(frame, 5, 1, "x", 0x00);      // black on black: nothing to see
    dvtest::PutText(frame, 7, 1, "\xdc", 0x11);  // a half block in its background colour
    dvtest::PutText(frame, 80, 50, "Z", 0x4F);    // the last cell, without scrolling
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
    host.RestoreBreak();
    std::string restored = pty.Take();
    EXPECT_EQ(restored.find("\x1b(B\x1b[m\x1b[39;49m"), 0u) << "attributes put back first: " << dvtest::Escaped(restored);
    EXPECT_NE(restored.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
    EXPECT_NE(restored.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
    EXPECT_FALSE(host.ScreenOpen());
    host.RestoreScreen();  // a second time changes nothing
    EXPECT_EQ(pty.Take(), "");
  }
  EXPECT_TRUE(SameModes(pty.Modes(), pty.StartModes()));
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
      {"tmux-256color", "\x1bP1$r4 q\x1b\\", "\x1b[3 q", "\x1b[1 q", "\x1b[4 q"},
      {"xterm-256color", "\x1bP1$r6 q\x1b\\\x1b[?62c", "\x1b[3 q", "\x1b[1 q", "\x1b[6 q"},
      {"xterm-256color", "\x1bP1$r5 q\x1b\\", "\x1b[3 q", "\x1b[1 q", "\x1b[5 q", true},
      {"tmux-256color", "\x1b[?1;2c", "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},  // tmux: no DECRQSS
      {"tmux-256color", nullptr, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},       // silent
      {"linux", nullptr, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},  // the console's own shapes, a real half block
  };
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
      {25, 80, "tmux-256color", ""},
      {50, 79, "screen", ""},
      {25, 80, "xterm-256color", "\x1b[8;50;80t"},  // asked, not granted
      {50, 80, "dumb", ""},                         // no cursor addressing
      {50, 80, "no-such-terminal", ""},
      {50, 80, nullptr, ""},
  };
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
    std::printf("lone Esc delivered after %lld ms (screen %s)\n", static_cast<long long>(waited), screen ? "open" : "closed");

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

TEST(TerminalHost, EscDelayFromTheEnvironment) {
  const char* saved = std::getenv("ESCDELAY");
  std::string keep = saved ? saved : "";
  for (auto [value, ms] : {std::pair<const char*, int>{nullptr, 25}, {"80", 80}, {"0", 0}, {"soon", 25}, {"-5", 25}}) {
    SetEnv("ESCDELAY", value);
    EXPECT_EQ(TerminalHost("/nonexistent/tty").EscDelayMs(), ms) << (value ? value : "unset");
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

}  // namespace
