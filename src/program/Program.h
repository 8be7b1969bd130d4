// The program from start to end: start-up, the main loop, and every way it ends.
#pragma once

#include <string>
#include <string_view>

#include "console/Host.h"

namespace dv {

struct Session;
struct FatalError;

inline constexpr std::string_view kModuleName = "DVEDITOR";

// Runs the editor on DOOM.EXE in `directory` and returns the exit code:
// 0 normal end or break stop, 255 fatal report or box error, 128 + signal
// when stopped from outside (nothing saved), the break stop's key prompt
// included.
int RunProgram(Host& host, const std::string& directory = ".");

// The report's text for a failure, line breaks included.
std::string FatalReportText(const FatalError& error);

}  // namespace dv
