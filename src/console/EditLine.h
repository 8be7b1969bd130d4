// The line editor: one line typed at the console cursor, with echo and editing.
#pragma once

#include <string>

#include "console/TextConsole.h"

namespace dv {

inline constexpr std::size_t kMaxLineLength = 255;

// Returns the line when Enter is pressed; the console cursor is then at
// column 1 of the row below the line's end. Ctrl+C ends the program through
// the break stop (BreakStop).
std::string EditLine(TextConsole& console);

}  // namespace dv
