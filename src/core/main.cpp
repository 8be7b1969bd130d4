#include "core/Program.h"
#include "platform/TerminalHost.h"

int main() {
  int code = 0;
  {
    // The host is gone before main returns, so the terminal is back first.
    dv::TerminalHost host;
    code = dv::RunProgram(host);
  }
  return code;
}
