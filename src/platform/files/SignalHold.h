// Holds back the signals that would end or stop the program while a save is
// under way; they are acted on when the hold ends.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace dv {

#ifdef _WIN32
// The console's close, logoff and shutdown events are acted on only where the
// program waits for a key, and the event handler holds the process until then:
// a save is never cut short, and there is nothing to hold here.
class SignalHold {
 public:
  SignalHold() {}
  ~SignalHold() {}  // user-provided: a hold is never an unused variable
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};
#else
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// Held around a write to a file: past a file-size limit the write fails
// (and is reported as a full disk) instead of SIGXFSZ ending the program
// halfway through a save.
class FileSizeLimitFails {
 public:
  FileSizeLimitFails();
  ~FileSizeLimitFails();
  FileSizeLimitFails(const FileSizeLimitFails&) = delete;
  FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;

 private:
  struct sigaction old_ {};
  bool saved_ = false;
};
#endif

}  // namespace dv
