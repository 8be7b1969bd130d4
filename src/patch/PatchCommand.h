// doomvalues-patch: the values without a screen, and as a text patch.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dv::patch {

inline constexpr const char* kCommandName = "doomvalues-patch";

// The command line without the program name; 0 done, 1 failed (one line on
// `err`), 2 a usage error. `out` is null when standard output was closed:
// output asked for then fails as a write error.
int RunPatchCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace dv::patch
