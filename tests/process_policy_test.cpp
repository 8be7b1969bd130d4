// What the program changes about its process is put back: the signal
// dispositions, the alternate signal stack, SIGPIPE, the locale while the
// terminal host lives, and SIGXFSZ around each write to a file.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/posix/PosixFile.h"
#include "platform/terminal/device/ProcessPolicy.h"
#include "platform/terminal/device/TerminalSignals.h"
#include "support/TestSupport.h"

namespace {

void Custom(int) {}

void (*Disposition(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

TEST(ProcessPolicy, EachChangeIsPutBackAtTheEnd) {
  dvtest::ChildResult child = dvtest::InChild([] {
    signal(SIGPIPE, Custom);
    signal(SIGTERM, SIG_DFL);
    std::setlocale(LC_CTYPE, "C");
    setenv("LC_ALL", "C.UTF-8", 1);
    stack_t stackBefore{};
    sigaltstack(nullptr, &stackBefore);
    std::string seen;
    {
      dv::ProcessPolicy policy;
      if (Disposition(SIGPIPE) != SIG_IGN) seen += "SIGPIPE not ignored; ";
      if (Disposition(SIGTERM) == SIG_DFL) seen += "SIGTERM not handled; ";
      if (std::string(std::setlocale(LC_CTYPE, nullptr)) != "C.UTF-8") seen += "locale not taken; ";
    }
    if (Disposition(SIGPIPE) != Custom) seen += "SIGPIPE not put back; ";
    if (Disposition(SIGTERM) != SIG_DFL) seen += "SIGTERM not put back; ";
    if (std::string(std::setlocale(LC_CTYPE, nullptr)) != "C") seen += "locale not put back; ";
    stack_t stackAfter{};
    sigaltstack(nullptr, &stackAfter);
    if (stackAfter.ss_sp != stackBefore.ss_sp || stackAfter.ss_flags != stackBefore.ss_flags)
      seen += "signal stack not put back; ";
    return seen;
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.text, "");
}

// Past the limit the write fails as a full disk, the process lives on, and
// SIGXFSZ is as it was before and after the write.
TEST(ProcessPolicy, AWritePastTheFileSizeLimitFailsWithoutTheSignal) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("f"), std::vector<std::uint8_t>(16, 0));
  dvtest::ChildResult child = dvtest::InChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {
      16, 16
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    dv::PosixFile file;
    if (file.Open(dir.file("f"), dv::Access::ReadWrite) != dv::FileError::None) return std::string("open");
    const char byte = 1;
    std::string seen = file.WriteAt(20, &byte, 1) == dv::FileError::DiskFull ? "" : "not a full disk; ";
    if (Disposition(SIGXFSZ) != SIG_DFL) seen += "SIGXFSZ not put back; ";
    return seen;
  });
  ASSERT_TRUE(child.exited) << "ended by signal " << WTERMSIG(child.status);
  EXPECT_EQ(child.text, "");
}

// Deeper and deeper until the stack runs out.
volatile long gFramesLeft = 1L << 40;
long Deeper(volatile char* above) {
  volatile char frame[1024];
  frame[0] = above ? static_cast<char>(above[0] + 1) : 0;
  gFramesLeft = gFramesLeft - 1;
  if (gFramesLeft == 0) return 0;
  return Deeper(frame) + frame[1];
}

// A fault from an exhausted stack has a stack of its own for its handler:
// the terminal is put back before the process ends by the fault.
TEST(ProcessPolicy, AStackOverflowStillPutsTheTerminalBack) {
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  termios start{};
  ASSERT_EQ(tcgetattr(terminal, &start), 0);
  dvtest::ChildResult child = dvtest::InChild([&] {
    struct rlimit none {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &none);
    dv::ProcessPolicy policy;
    termios raw = start;
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO);
    tcsetattr(terminal, TCSANOW, &raw);
    dv::termsig::SetEmergencyModes(terminal, &start);
    dv::termsig::SetEmergencyEscapes("[put back]");
    return "returned " + std::to_string(Deeper(nullptr));
  });
  ASSERT_FALSE(child.exited) << child.text;
  EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGSEGV) << child.status;
  char said[64] = {};
  pollfd ready{master, POLLIN, 0};
  if (poll(&ready, 1, 0) == 1) {
    EXPECT_EQ(read(master, said, sizeof said - 1), 10);
  }
  EXPECT_STREQ(said, "[put back]");
  termios now{};
  ASSERT_EQ(tcgetattr(terminal, &now), 0);
  EXPECT_EQ(now.c_lflag, start.c_lflag);
  close(master);
  close(terminal);
}

}  // namespace
