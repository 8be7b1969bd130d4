#include <cstdio>
#include <string>
#include <vector>

#include "patch/PatchCommand.h"
#include "platform/files/SignalHold.h"
#include "platform/files/StandardDescriptors.h"

int main(int argc, char** argv) {
  // Before anything is opened: the game file must never become standard error.
  if (!dv::OpenClosedStandardDescriptors()) return 1;
  // Past the file-size limit a message into a file fails as the save does,
  // instead of ending the run.
  dv::FileSizeLimitFails limitFails;
  // A fault sent from outside does not cut a save short.
  dv::FaultsFromOutsideWait faults;
  std::vector<std::string> args(argv + 1, argv + argc);
  // What goes to a closed standard error is lost (/dev/null takes it); what
  // was asked for on a closed standard output fails.
  std::FILE* out = dv::StandardDescriptorWasClosed(1) ? nullptr : stdout;
  return dv::patch::RunPatchCommand(args, stdin, out, stderr);
}
