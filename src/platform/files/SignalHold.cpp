/*
 * Two scope guards around a save. Each constructor keeps the former signal state and each
 * destructor puts it back; signals blocked meanwhile stay pending and arrive when the old mask
 * returns.
 */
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

FileSizeLimitFails::FileSizeLimitFails() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved_ = sigaction(SIGXFSZ, &ignore, &old_) == 0;
}

FileSizeLimitFails::~FileSizeLimitFails() {
  if (saved_) sigaction(SIGXFSZ, &old_, nullptr);
}

}  // namespace dv
