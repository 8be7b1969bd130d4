/*
 * Turns signals into flags that ordinary code collects later. The handler for the noted signals
 * sets a flag and writes a byte to a pipe, so a program waiting on WakeFd wakes, drains the pipe
 * and asks StopSignal and the Take functions what happened. Fatal signals and normal exit go
 * through EmergencyRestore instead, which sends escapes and terminal modes stored beforehand.
 * Install and Uninstall count their calls, and the outermost pair changes the signal actions.
 */
#include "platform/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace dv::termsig {

namespace {

constexpr int kNoted[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kAll = 7 + 5 + 1;  // noted, fatal, SIGPIPE

volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gContinue = 0;
int gPipe[2] = {-1, -1};
int gInstalled = 0;
struct sigaction gOld[kAll];
int gOldSig[kAll];

// Emergency data, written outside handlers with the length cleared first.
char gEscapes[512];
volatile sig_atomic_t gEscapesLength = 0;
termios gModes;
volatile sig_atomic_t gHaveModes = 0;
volatile sig_atomic_t gFd = -1;

// The pipe is non-blocking, so when it is full the byte is dropped, which does no harm: a byte is
// already waiting. errno is put back because the handler may interrupt code that has yet to read
// it.
void Wake() {
  int saved = errno;
  if (gPipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(gPipe[1], &b, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnNoted(int sig) {
  switch (sig) {
    case SIGWINCH: gResize = 1; break;
    case SIGTSTP: gSuspend = 1; break;
    case SIGCONT: gContinue = 1; break;
    default:
      // The first stop signal is kept: SIGTERM followed by SIGHUP still reports SIGTERM.
      if (gStop == 0) gStop = sig;
      break;
  }
  Wake();
}

void OnFatal(int sig) {
  EmergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void AtExit() { EmergencyRestore(); }

}  // namespace

void Install() {
  if (gInstalled++ > 0) return;
  gStop = 0;
  gResize = 0;
  gSuspend = 0;
  gContinue = 0;
  // The pipe outlives Uninstall, so a later Install finds it open and reuses it.
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(AtExit);
    atExitSet = true;
  }
  int i = 0;
  auto set = [&](int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;  // no SA_RESTART: a blocking wait must return
    gOldSig[i] = sig;
    sigaction(sig, &sa, &gOld[i]);
    ++i;
  };
  for (int sig : kNoted) set(sig, OnNoted, 0);
  // SA_NODEFER leaves the signal unblocked inside OnFatal, so its raise ends the program there;
  // SA_RESETHAND means a second fault during the restore gets the default action, not another
  // round.
  for (int sig : kFatal) set(sig, OnFatal, SA_RESETHAND | SA_NODEFER);
  set(SIGPIPE, SIG_IGN, 0);
}

void Uninstall() {
  if (gInstalled == 0 || --gInstalled > 0) return;
  for (int i = 0; i < kAll; ++i) sigaction(gOldSig[i], &gOld[i], nullptr);
}

int WakeFd() { return gPipe[0]; }

// Drain before taking the flags: a signal that lands after the drain leaves a new byte, whereas
// draining last could swallow the wake for a flag not yet seen.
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
  struct sigaction dfl {}, old {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // With OnNoted in place the raise would merely set gSuspend, so the default action is put in for
  // the stop, and the signal is unblocked in case the mask holds it.
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t unblock, previous;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, &previous);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  gSuspend = 0;
}

void SetEmergencyModes(int fd, const termios* modes) {
  // Cleared before the copy, so a fatal signal in the middle of it never applies half-written
  // modes. Null modes leave the descriptor set for escapes alone.
  gHaveModes = 0;
  gFd = fd;
  if (modes == nullptr) return;
  gModes = *modes;
  gHaveModes = 1;
}

void SetEmergencyEscapes(std::string_view escapes) {
  gEscapesLength = 0;
  std::size_t n = escapes.size() < sizeof gEscapes ? escapes.size() : sizeof gEscapes;
  if (n > 0) std::memcpy(gEscapes, escapes.data(), n);
  gEscapesLength = static_cast<sig_atomic_t>(n);
}

// Async-signal-safe: write() and tcsetattr() only.
void EmergencyRestore() {
  int fd = gFd;
  if (fd < 0) return;
  std::size_t done = 0, n = static_cast<std::size_t>(gEscapesLength);
  while (done < n) {
    ssize_t w = write(fd, gEscapes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  // Clearing both makes a second call, such as the one at exit, send nothing until new data is
  // set.
  gEscapesLength = 0;
  if (gHaveModes) tcsetattr(fd, TCSANOW, &gModes);
  gHaveModes = 0;
}

}  // namespace dv::termsig
