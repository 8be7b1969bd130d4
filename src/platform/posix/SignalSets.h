// The signals the program handles, sorted by what they do to it. Every
// count and mask is derived from these tables.
#pragma once

#include <signal.h>
#include <unistd.h>

namespace dv::signals {

// Those whose default action ends the process (and that no fault of the
// program raises): noted, held back during a save, then the terminal is put
// back and the process ends as the signal would have ended it. The
// real-time signals belong here too (see ForEachEnding). SIGXFSZ is one
// only when it comes from outside (FromThisProcess).
inline constexpr int kEnding[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Those that stop the process.
inline constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A fault in the program itself: the terminal is put back at once, in the
// handler, and the process ends.
inline constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Noted for the host to act on when it next looks.
inline constexpr int kNoted[] = {SIGWINCH, SIGTSTP, SIGCONT};

// Every ending signal, the real-time ones included (their range is known
// only at run time).
template <typename F>
void ForEachEnding(F&& each) {
  for (int sig : kEnding) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// Sent by this process itself. The kernel's SIGXFSZ for a write past the
// file-size limit comes so (SI_USER, our own pid); one from `kill` by anyone
// else does not. Async-signal-safe.
bool FromThisProcess(const siginfo_t* info);

}  // namespace dv::signals
