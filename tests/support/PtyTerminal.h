// The terminal on the far side of a pseudo-terminal, as the terminal host's
// tests play it: what it was sent, answers to the host's queries, keys typed,
// a resize or a hang-up; the tests' own terminfo entries, so that no exact
// byte depends on this machine's database; and what those entries send.
#pragma once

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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace dvtest {

inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

inline void SetEnv(const char* name, const char* value) {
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
  // `directory`, with `env` added; its process id. `inChild` runs first in
  // the child, `beforeExec` last.
  pid_t Spawn(const std::string& directory, const std::vector<std::pair<std::string, std::string>>& env = {},
              const std::function<void()>& inChild = {}, const std::function<void()>& beforeExec = {}) {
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
      if (beforeExec) beforeExec();
      execl(DV_BINARY, DV_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // The wait status of `pid`, or nothing if it had not ended by the deadline
  // (then it is killed).
  static std::optional<int> Reap(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      if (std::chrono::steady_clock::now() > until) {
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
  TempDir dir_;
  bool ok_ = false;
  std::string old_;
  bool hadOld_ = false;
};

// What the test terminal is sent to take the screen over, and to give it back.
inline const std::string kEnter = "\x1b[?1049h\x1b[1;50r\x1b(B\x1b[m\x1b[4l\x1b[?7h\x1b[?1h\x1b=";
// The queries: the kitty keyboard flags, synchronized output, the cursor's
// shape, the device attributes.
inline const std::string kAsk = "\x1b[?u\x1b[?2026$p\x1bP$q q\x1b\\\x1b[c";
inline const std::string kHide = "\x1b[?25l";
inline const std::string kPlain = "\x1b(B\x1b[m\x1b[39;49m";
// Newest first: cursor shown, keypad mode off, the normal screen.
inline const std::string kLeave = "\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[50;1H\x1b[?1049l\r";

}  // namespace dvtest

#define REQUIRE_TEST_TERMINFO(t) \
  if (!(t).ok()) GTEST_SKIP() << "tic missing or failed"
