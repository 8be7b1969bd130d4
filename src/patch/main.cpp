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
  std::vector<std::string> args(argv + 1, argv + argc);
  return dv::patch::RunPatchCommand(args, stdin, stdout, stderr);
}
