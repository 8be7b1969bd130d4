/*
 * Blocks the signals on construction and puts the earlier mask back on destruction, so nested
 * holds unwind in order.
 */
#include "platform/SignalHold.h"

#include <initializer_list>

namespace dv {

SignalHold::SignalHold() {
  sigset_t hold;
  sigemptyset(&hold);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN}) sigaddset(&hold, sig);
  sigprocmask(SIG_BLOCK, &hold, &old_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace dv
