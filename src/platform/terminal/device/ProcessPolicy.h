// What the program changes about its own process, in one place: the signal
// dispositions, SIGPIPE and the locale. Each change is scoped and put back as
// it was found. Outside the host's lifetime SIGXFSZ is the file layer's
// (FileSizeLimitFails in files/SignalHold.h).
#pragma once

#include <signal.h>

#include <string>

namespace dv {

// Held for the terminal host's lifetime: the host's signal handlers
// installed, SIGPIPE ignored (a terminal that went away is an error to
// read, not a reason to die), and LC_CTYPE taken from the environment, so
// that glyphs and typed text follow the user's character set.
class ProcessPolicy {
 public:
  ProcessPolicy();
  ~ProcessPolicy();
  ProcessPolicy(const ProcessPolicy&) = delete;
  ProcessPolicy& operator=(const ProcessPolicy&) = delete;

 private:
  struct sigaction oldPipe_ {};
  bool pipeSaved_ = false;
  std::string oldCtype_;
};

}  // namespace dv
