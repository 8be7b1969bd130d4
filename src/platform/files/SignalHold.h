// Guards that keep a write to the game file whole. Declared once here; the
// body is the system's: posix/SignalHold.cpp, win32/SignalHold.cpp.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace dv {

// Held while the program writes to files: a write past the file-size limit
// fails (a full disk to the program) instead of ending the process.
class FileSizeLimitFails {
 public:
  FileSizeLimitFails();
  ~FileSizeLimitFails();  // user-provided everywhere: a guard is never an unused variable
  FileSizeLimitFails(const FileSizeLimitFails&) = delete;
  FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;

#ifndef _WIN32
 private:
  struct sigaction old_ {};
  bool saved_ = false;
#endif
};

// Holds back the signals that would end or stop the program while a save is
// under way; they are acted on when the hold ends.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();  // user-provided everywhere: a hold is never an unused variable
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

#ifndef _WIN32
 private:
  // Outlives the mask: the limit's SIGXFSZ, held back with the others while
  // a write fails, is taken for what it is when it is let through.
  FileSizeLimitFails limitFails_;
  sigset_t old_;
#endif
};

}  // namespace dv
