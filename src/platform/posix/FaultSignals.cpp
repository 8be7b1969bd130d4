/*
 * Keeps two flags shared with the fault handlers: whether a save runs, and which signal waits for
 * it.
 */
#include "platform/posix/FaultSignals.h"

#include "platform/posix/SignalSets.h"

namespace dv::signals {

namespace {

volatile sig_atomic_t gSaving = 0;
volatile sig_atomic_t gWaiting = 0;

}  // namespace

void BeginSave() {
  gWaiting = 0;
  gSaving = 1;
}

int EndSave() {
  // Cleared before gWaiting is read: in the other order, a signal noted in between would be wiped
  // unreported.
  gSaving = 0;
  const int sig = gWaiting;
  gWaiting = 0;
  return sig;
}

bool WaitsForSave(int sig, const siginfo_t* info, void (*self)(int, siginfo_t*, void*)) {
  // si_code above 0: raised by the kernel for a fault of ours.
  if (gSaving == 0 || info == nullptr || info->si_code > 0 || FromThisProcess(info)) return false;
  if (gWaiting == 0) gWaiting = sig;
  struct sigaction again {};
  again.sa_sigaction = self;
  sigemptyset(&again.sa_mask);
  again.sa_flags = kFaultFlags;
  sigaction(sig, &again, nullptr);
  return true;
}

}  // namespace dv::signals
