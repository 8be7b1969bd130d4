// The fault signals while a save is under way. A fault of the program
// itself ends the run at once, wherever it comes; one that another process
// sends (kill -SEGV, kill -ABRT) during a save waits for the save's end, as
// the ending signals do. This is decided in the handler from the sender,
// never with the signal mask: a real fault raised while blocked is forced
// with the default action, and nothing would be put back.
#pragma once

#include <signal.h>

namespace dv::signals {

// How every fault handler is installed: on the alternate stack where there
// is one, and reset to the default first, so that a fault in the handler
// itself ends the process (the kernel forces a blocked fault so too). Its
// own signal stays blocked while it runs: one more sent meanwhile would
// otherwise find the default action before the handler is put back. A
// raise() in the handler then ends the run as it returns.
inline constexpr int kFaultFlags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;

// From the first write of a save to its flush.
void BeginSave();
// The save is over: the fault signal that waited for it (the first one), or 0.
int EndSave();

// First thing in a fault handler `self`: true when `sig` was sent by another
// process while a save is under way. It is then noted for EndSave and `self`
// put back for the next one, and the handler must return at once.
// Async-signal-safe.
bool WaitsForSave(int sig, const siginfo_t* info, void (*self)(int, siginfo_t*, void*));

}  // namespace dv::signals
