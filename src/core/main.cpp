#include "core/Program.h"
#include "platform/TerminalHost.h"

int main() {
  dv::TerminalHost host;
  return dv::RunProgram(host);
}
