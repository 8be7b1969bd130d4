// Holds back the signals that would end or stop the program while a save is
// under way; they are acted on when the hold ends.
#pragma once

#include <signal.h>

namespace dv {

class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

}  // namespace dv
