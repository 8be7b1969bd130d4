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
class FileSizeLimitFails {
 public:
  FileSizeLimitFails() {}
  ~FileSizeLimitFails() {}  // user-provided: a guard is never an unused variable
  FileSizeLimitFails(const FileSizeLimitFails&) = delete;
  FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;
};

class SignalHold {
 public:
  SignalHold() {}
  ~SignalHold() {}  // user-provided: a hold is never an unused variable
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

class FaultsFromOutsideWait {
 public:
  FaultsFromOutsideWait() {}
  ~FaultsFromOutsideWait() {}
  FaultsFromOutsideWait(const FaultsFromOutsideWait&) = delete;
  FaultsFromOutsideWait& operator=(const FaultsFromOutsideWait&) = delete;
};
#else
// Held while the program writes to files: a write past the file-size limit
// fails with EFBIG (a full disk to the program) instead of the limit's
// SIGXFSZ ending the process, and a SIGXFSZ sent from another process still
// ends it as the default action would. Acts only where SIGXFSZ has its
// default action: a handler in place is the program's own, which looks at
// the sender itself (see signals::FromThisProcess).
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

// The fault signals are not held (a real fault must end the run at once);
// one that another process sends meanwhile waits in its handler and is
// raised again when the hold ends, once the save is complete.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  // Outlives the mask: the limit's SIGXFSZ, held back with the others while
  // a write fails, is taken for what it is when it is let through.
  FileSizeLimitFails limitFails_;
  sigset_t old_;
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

 private:
  struct sigaction old_[5]{};
  bool saved_[5] = {};
};
#endif

}  // namespace dv
