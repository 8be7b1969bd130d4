// What the program says outside its screen: the answers to --help and
// --version, and the hint after a terminal too small for 80 by 50.
#pragma once

#include <optional>
#include <string>

namespace dv {

// The usage or the version for `--help` or `--version` among the arguments,
// written to standard output; the exit code then (1 when it could not be
// written). Nothing for any other
// arguments: the editor takes none and ignores them.
std::optional<int> AnswerInfoRequest(int argc, const char* const* argv);

// One line for standard error: the size found, the size needed, where to read on.
std::string TooSmallHint(int columns, int rows);

}  // namespace dv
