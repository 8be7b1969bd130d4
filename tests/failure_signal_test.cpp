// A signal that arrives while a save is under way is acted on only after the
// twelve writes and the flush. The signal is raised by the kernel itself at the
// save's first write (directory notification with a chosen signal), so it is
// certainly pending during the save, not before or after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "editor/Commands.h"
#include "model/GameFile.h"
#include "model/GameValues.h"
#include "platform/files/SignalHold.h"
#include "support/EndingSignals.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

// What the handler saw, kept where a handler may write.
volatile sig_atomic_t gHandled = 0;
int gSnoop = -1;  // a second descriptor on DOOM.EXE
unsigned char gSeen[84];

// The fixed bytes and the eleven items as the file holds them when the handler runs.
void ReadItems(int fd, unsigned char* out) {
  // From the fixed bytes up to the initial bullets, then the ammunition block.
  (void)!pread(fd, out, 52, dvtest::kFixedBytesOffset);
  (void)!pread(fd, out + 52, 32, static_cast<off_t>(dvtest::Known("MaxBullets").offset));
}

void OnSignal(int) {
  if (gHandled == 0) ReadItems(gSnoop, gSeen);
  gHandled = gHandled + 1;
}

// In a child, as the program would run: returns "" or what went wrong.
std::string SaveWithSignalAtFirstWrite(const std::string& dirPath, int sig) {
  const std::string path = dirPath + "/DOOM.EXE";
  struct sigaction act {};
  act.sa_handler = OnSignal;
  sigemptyset(&act.sa_mask);
  if (sigaction(sig, &act, nullptr) != 0) return "sigaction";
  gSnoop = open(path.c_str(), O_RDONLY);
  int dirFd = open(dirPath.c_str(), O_RDONLY | O_DIRECTORY);
  if (gSnoop < 0 || dirFd < 0) return "open";
  if (fcntl(dirFd, F_SETSIG, sig) != 0 || fcntl(dirFd, F_NOTIFY, DN_MODIFY | DN_MULTISHOT) != 0)
    return std::string("skip: directory notification: ") + strerror(errno);

  GameFile file;
  file.Open(dirPath);
  // The mechanism first: a plain write outside a save is followed by the
  // handler before the next statement.
  const unsigned char same = 0x90;
  int writer = open(path.c_str(), O_WRONLY);
  if (writer < 0 || pwrite(writer, &same, 1, 0) != 1) return "plain write";
  close(writer);
  if (gHandled != 1) return "precondition: a write did not raise the signal at once (" + std::to_string(gHandled) + ")";

  gHandled = 0;
  GameValues v = kValuePresets[1];
  SaveValues(file, v);
  if (gHandled != 1) return "the signal was acted on " + std::to_string(gHandled) + " times during the save";

  unsigned char done[84];
  ReadItems(gSnoop, done);
  if (std::memcmp(done, gSeen, sizeof done) != 0) return "the handler ran before the save was complete";
  const unsigned char fixedAndArmor[] = {0x00, 0xC7, 0x45, 0x2E, 200, 0};
  if (std::memcmp(done, fixedAndArmor, sizeof fixedAndArmor) != 0)
    return "the save did not write the fixed bytes and armour";
  return "";
}

class SaveUnderSignal : public ::testing::TestWithParam<int> {};

TEST_P(SaveUnderSignal, ASignalDuringTheSaveIsActedOnAfterItCompletes) {
  const int sig = GetParam();
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  dvtest::ChildResult child = dvtest::InChild([&] { return SaveWithSignalAtFirstWrite(dir.path(), sig); });
  ASSERT_TRUE(child.exited) << "child ended by signal " << WTERMSIG(child.status);
  const std::string& result = child.text;
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveUnderSignal, ::testing::ValuesIn(dvtest::EndingSignals()),
                         dvtest::SignalCaseName);

// A fault of the program's own during a save ends the run at once, as
// anywhere else: a real one (the kernel's) and its own abort(). Only a fault
// sent by another process waits (the real-binary tests).
struct OwnFault {
  const char* name;
  int signal;
  void (*fault)();
};
void PrintTo(const OwnFault& c, std::ostream* os) { *os << c.name; }

class OwnFaultDuringASave : public ::testing::TestWithParam<OwnFault> {};

TEST_P(OwnFaultDuringASave, EndsTheRunAtOnce) {
  const OwnFault& c = GetParam();
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    struct rlimit none {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &none);
    FaultsFromOutsideWait faults;
    SignalHold hold;
    c.fault();
    return "went on after the fault";
  });
  EXPECT_FALSE(child.exited) << child.text;
  EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == c.signal) << child.status;
}

INSTANTIATE_TEST_SUITE_P(Signals, OwnFaultDuringASave,
                         ::testing::Values(OwnFault{"Abort", SIGABRT, [] { abort(); }},
                                           OwnFault{"SignalToItself", SIGBUS, [] { kill(getpid(), SIGBUS); }},
                                           OwnFault{"ReadOfAnInaccessiblePage", SIGSEGV,
                                                    [] {
                                                      void* page = mmap(nullptr, 4096, PROT_NONE,
                                                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                                                      (void)*static_cast<volatile char*>(page);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dv
