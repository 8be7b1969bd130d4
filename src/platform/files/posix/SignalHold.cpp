#include "platform/files/SignalHold.h"

#include <iterator>

#include "platform/posix/FaultSignals.h"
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

void OnFault(int sig, siginfo_t* info, void*) {
  if (signals::WaitsForSave(sig, info, OnFault)) return;
  // Reset to the default on the way in: the fault ends the run.
  raise(sig);
}

static_assert(std::size(signals::kFaults) == 5);

}  // namespace

FaultsFromOutsideWait::FaultsFromOutsideWait() {
  for (std::size_t i = 0; i < std::size(signals::kFaults); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFault;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = signals::kFaultFlags;
    saved_[i] = sigaction(signals::kFaults[i], &sa, &old_[i]) == 0;
  }
}

FaultsFromOutsideWait::~FaultsFromOutsideWait() {
  for (std::size_t i = 0; i < std::size(signals::kFaults); ++i)
    if (saved_[i]) sigaction(signals::kFaults[i], &old_[i], nullptr);
}

FileSizeLimitFails::FileSizeLimitFails() {
  struct sigaction now {};
  // Queried first without changing anything. Returning here leaves saved_ false, so the destructor
  // does nothing; a nested guard takes this path, because it finds the outer one's handler in
  // place.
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
  signals::BeginSave();
}

SignalHold::~SignalHold() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
  // The save is complete (or has failed and put the file back).
  if (int fault = signals::EndSave()) raise(fault);
}

}  // namespace dv
