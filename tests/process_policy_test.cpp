// What the program changes about its process is put back: the signal
// dispositions, SIGPIPE, the locale while the terminal host lives, and
// SIGXFSZ around each write to a file.
#include <signal.h>
#include <sys/resource.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/ProcessPolicy.h"
#include "platform/files/PosixFile.h"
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

}  // namespace
