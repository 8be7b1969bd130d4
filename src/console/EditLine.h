// The line editor: one line typed at the console cursor, with echo and editing.
#pragma once

#include <string>

#include "console/TextConsole.h"

namespace dv {

inline constexpr std::size_t kMaxLineLength = 255;
// Typed-ahead characters are taken and echoed this many at a time at most.
inline constexpr std::size_t kTypeaheadGroup = 16;

// Returns the line when Enter is pressed; the console cursor is then at
// column 1 of the row below the line's end. The echo is written in the
// current colours from the cursor's cell and wraps and scrolls like any
// text. Ctrl+C (or Ctrl+Break, the key with both codes 0) puts the cursor
// after the line and throws BreakStop.
std::string EditLine(TextConsole& console);

}  // namespace dv
