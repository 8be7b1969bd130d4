#include <cstdio>
#include <string>
#include <vector>

#include "patch/PatchCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return dv::patch::RunPatchCommand(args, stdin, stdout, stderr);
}
