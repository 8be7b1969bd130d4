#include "core/Program.h"
#include "platform/TerminalHost.h"
#include "platform/TerminalSignals.h"

int main() {
  int code = 0;
  {
    // The host is gone before main returns, so the terminal is back first.
    dv::TerminalHost host;
    code = dv::RunProgram(host);
  }
  // Told to end by a signal: end as that signal would have ended us.
  if (int sig = dv::termsig::StopSignal()) dv::termsig::EndAsSignal(sig);
  return code;
}
