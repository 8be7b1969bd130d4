#include "platform/terminal/device/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/FaultSignals.h"
#include "platform/posix/SignalSets.h"

namespace dv::termsig {

namespace {

volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gContinue = 0;
volatile sig_atomic_t gStopWith = SIGTSTP;  // the signal that asked for the stop noted
int gPipe[2] = {-1, -1};
int gInstalled = 0;
// What was there before, by signal number.
struct sigaction gOld[NSIG];
bool gSaved[NSIG];

// Emergency data, written outside handlers: the length is cleared before
// the bytes change and set after, each store fenced against the handler.
char gEscapes[512];
std::atomic<std::size_t> gEscapesLength{0};
termios gModes;
std::atomic<bool> gHaveModes{false};
std::atomic<int> gFd{-1};
std::atomic<int> gTerminal{-1};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

void Wake() {
  int saved = errno;
  if (gPipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(gPipe[1], &b, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnNoted(int sig, siginfo_t* info, void*) {
  // The limit's own signal for a write of ours, which fails with EFBIG.
  if (sig == SIGXFSZ && signals::FromThisProcess(info)) return;
  switch (sig) {
    case SIGWINCH: gResize = 1; break;
    case SIGTSTP:
      gStopWith = SIGTSTP;
      gSuspend = 1;
      break;
    case SIGCONT: gContinue = 1; break;
    default:
      if (gStop == 0) gStop = sig;
      break;
  }
  Wake();
}

// Stops the process with `sig`'s default action; returns after SIGCONT.
void StopWith(int sig) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &old);
  sigset_t unblock, previous;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, &previous);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(sig, &old, nullptr);
}

// SIGTTIN and SIGTTOU. Job control's own, for a process in the background
// that touches its terminal, and any sent while in the background stop at
// once, before anything changes; the call that raised it is made again
// after continue (SA_RESTART). One sent from outside while in the
// foreground is a stop like SIGTSTP: the terminal given back first.
void OnTerminalStop(int sig, siginfo_t* info, void*) {
  int saved = errno;
  int fd = gTerminal.load(std::memory_order_relaxed);
  pid_t front = fd >= 0 ? tcgetpgrp(fd) : -1;
  bool background = front > 0 && front != getpgrp();
#ifdef SI_KERNEL
  background = background || info->si_code == SI_KERNEL;
#else
  (void)info;
#endif
  if (background) {
    StopWith(sig);
  } else {
    gStopWith = sig;
    gSuspend = 1;
    Wake();
  }
  errno = saved;
}

void OnFatal(int sig, siginfo_t* info, void*) {
  // Sent from outside during a save: acted on once the save is over.
  if (signals::WaitsForSave(sig, info, OnFatal)) return;
  EmergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A fault from an exhausted stack still finds room for its handler.
alignas(16) char gAltStack[64 * 1024];
stack_t gOldAltStack;
bool gAltStackSet = false;

void AtExit() { EmergencyRestore(); }

}  // namespace

void Install() {
  if (gInstalled++ > 0) return;
  gStop = 0;
  gResize = 0;
  gSuspend = 0;
  gContinue = 0;
  gStopWith = SIGTSTP;
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(AtExit);
    atExitSet = true;
  }
  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  gAltStackSet = sigaltstack(&alt, &gOldAltStack) == 0;
  auto set = [](int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
    if (sig <= 0 || sig >= NSIG) return;
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | flags;  // no SA_RESTART: a blocking wait must return
    gSaved[sig] = sigaction(sig, &sa, &gOld[sig]) == 0;
  };
  signals::ForEachEnding([&](int sig) { set(sig, OnNoted, 0); });
  for (int sig : signals::kNoted) set(sig, OnNoted, 0);
  for (int sig : {SIGTTIN, SIGTTOU}) {
    // Left ignored where they were: a read or write from the background
    // then fails instead of stopping.
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
    set(sig, OnTerminalStop, SA_RESTART);
  }
  for (int sig : signals::kFaults) set(sig, OnFatal, signals::kFaultFlags);
}

void Uninstall() {
  if (gInstalled == 0 || --gInstalled > 0) return;
  for (int sig = 1; sig < NSIG; ++sig)
    if (gSaved[sig]) {
      sigaction(sig, &gOld[sig], nullptr);
      gSaved[sig] = false;
    }
  if (gAltStackSet) sigaltstack(&gOldAltStack, nullptr);
  gAltStackSet = false;
}

int WakeFd() { return gPipe[0]; }

void DrainWake() {
  char buffer[64];
  while (gPipe[0] >= 0 && read(gPipe[0], buffer, sizeof buffer) > 0) {
  }
}

int StopSignal() { return gStop; }

bool TakeResize() {
  bool r = gResize != 0;
  gResize = 0;
  return r;
}

bool TakeSuspend() {
  bool r = gSuspend != 0;
  gSuspend = 0;
  return r;
}

bool TakeContinue() {
  bool r = gContinue != 0;
  gContinue = 0;
  return r;
}

void StopHere() {
  StopWith(gStopWith);
  gSuspend = 0;
}

void SetTerminal(int fd) { gTerminal.store(fd, std::memory_order_relaxed); }

void SetEmergencyModes(int fd, const termios* modes) {
  gHaveModes.store(false, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gFd.store(fd, std::memory_order_relaxed);
  if (modes == nullptr) return;
  gModes = *modes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gHaveModes.store(true, std::memory_order_relaxed);
}

void SetEmergencyEscapes(std::string_view escapes) {
  gEscapesLength.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::size_t n = escapes.size() < sizeof gEscapes ? escapes.size() : sizeof gEscapes;
  if (n > 0) std::memcpy(gEscapes, escapes.data(), n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gEscapesLength.store(n, std::memory_order_relaxed);
}

// Async-signal-safe: write() and tcsetattr() only.
void EmergencyRestore() {
  int fd = gFd.load(std::memory_order_relaxed);
  if (fd < 0) return;
  std::size_t n = gEscapesLength.exchange(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, gEscapes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  if (gHaveModes.exchange(false, std::memory_order_relaxed)) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tcsetattr(fd, TCSANOW, &gModes);
  }
}

void EndAsSignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

}  // namespace dv::termsig
