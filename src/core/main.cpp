#include <csignal>

#include "core/Program.h"
#include "platform/TerminalHost.h"

int main() {
  // A file-size limit must fail the write ("Disk full"), not kill the program.
  std::signal(SIGXFSZ, SIG_IGN);
  int code = 0;
  {
    dv::TerminalHost host;
    code = dv::RunProgram(host);
  }
  return code;
}
