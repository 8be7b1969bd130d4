#include "core/Program.h"
#ifdef _WIN32
#include "platform/win32/ConsoleHost.h"
using SystemHost = dv::win32::ConsoleHost;
#else
#include "platform/TerminalHost.h"
using SystemHost = dv::TerminalHost;
#endif

int main() {
  int code = 0;
  {
    // The host is gone before main returns, so the terminal is back first.
    SystemHost host;
    code = dv::RunProgram(host);
  }
  return code;
}
