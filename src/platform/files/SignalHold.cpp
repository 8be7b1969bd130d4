#include "platform/files/SignalHold.h"

#include "platform/files/SignalSets.h"

namespace dv {

SignalHold::SignalHold() {
  sigset_t hold;
  sigemptyset(&hold);
  signals::ForEachEnding([&](int sig) { sigaddset(&hold, sig); });
  for (int sig : signals::kStopping) sigaddset(&hold, sig);
  sigprocmask(SIG_BLOCK, &hold, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace dv
