/*
 * Sets up LC_CTYPE, SIGPIPE and the signal handlers when the object is made and puts them back in
 * reverse order when it goes.
 */
#include "platform/terminal/device/ProcessPolicy.h"

#include <clocale>

#include "platform/terminal/device/TerminalSignals.h"

namespace dv {

namespace {

bool Ignore(int sig, struct sigaction& old) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return sigaction(sig, &ignore, &old) == 0;
}

}  // namespace

ProcessPolicy::ProcessPolicy() {
  // Copied at once, because the next setlocale call may overwrite the string returned.
  if (const char* now = std::setlocale(LC_CTYPE, nullptr)) oldCtype_ = now;
  std::setlocale(LC_CTYPE, "");
  pipeSaved_ = Ignore(SIGPIPE, oldPipe_);
  termsig::Install();
}

ProcessPolicy::~ProcessPolicy() {
  termsig::Uninstall();
  if (pipeSaved_) sigaction(SIGPIPE, &oldPipe_, nullptr);
  if (!oldCtype_.empty()) std::setlocale(LC_CTYPE, oldCtype_.c_str());
}

}  // namespace dv
