#include "platform/files/SignalHold.h"

#include "platform/posix/SignalSets.h"

namespace dv {

// A write past the file-size limit fails with EFBIG instead of the limit's
// SIGXFSZ ending the process, and a SIGXFSZ sent from another process still
// ends it as the default action would. Acts only where SIGXFSZ has its
// default action: a handler in place is the program's own, which looks at
// the sender itself (see signals::FromThisProcess).

namespace {

void OnFileSizeSignal(int sig, siginfo_t* info, void*) {
  if (signals::FromThisProcess(info)) return;  // our own write, which fails with EFBIG
  // From outside: as the default action would have it, once this returns.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

}  // namespace

FileSizeLimitFails::FileSizeLimitFails() {
  struct sigaction now {};
  if (sigaction(SIGXFSZ, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) return;
  struct sigaction checked {};
  checked.sa_sigaction = OnFileSizeSignal;
  sigemptyset(&checked.sa_mask);
  checked.sa_flags = SA_SIGINFO | SA_RESTART;
  saved_ = sigaction(SIGXFSZ, &checked, &old_) == 0;
}

FileSizeLimitFails::~FileSizeLimitFails() {
  if (saved_) sigaction(SIGXFSZ, &old_, nullptr);
}

SignalHold::SignalHold() {
  sigset_t hold;
  sigemptyset(&hold);
  signals::ForEachEnding([&](int sig) { sigaddset(&hold, sig); });
  for (int sig : signals::kStopping) sigaddset(&hold, sig);
  sigprocmask(SIG_BLOCK, &hold, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace dv
