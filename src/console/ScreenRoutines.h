// The two small routines every screen is drawn with. Each sets the place and
// both colours in one call, so nothing drawn depends on what was drawn before;
// the place and colours stay in force for whatever is written next.
#pragma once

#include <string_view>

#include "console/TextConsole.h"

namespace dv {

// No line end after the text: a caller writes on at the cursor.
void PrintAt(TextConsole& console, std::string_view text, int column, int row, int foreground, int background);
void SetPosColor(TextConsole& console, int column, int row, int foreground, int background);

}  // namespace dv
