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
// under way; they are acted on when the hold ends. The fault signals are not
// held (a real fault must end the run at once): one that another process
// sends meanwhile waits in its handler and is raised again when the hold
// ends, once the save is complete.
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

// For a program with no fault handlers of its own, held for the whole run:
// a fault ends it as the default action does, but one sent by another
// process while a save is under way waits for the save's end.
class FaultsFromOutsideWait {
 public:
  FaultsFromOutsideWait();
  ~FaultsFromOutsideWait();
  FaultsFromOutsideWait(const FaultsFromOutsideWait&) = delete;
  FaultsFromOutsideWait& operator=(const FaultsFromOutsideWait&) = delete;

#ifndef _WIN32
 private:
  struct sigaction old_[5]{};
  bool saved_[5] = {};
#endif
};

}  // namespace dv
