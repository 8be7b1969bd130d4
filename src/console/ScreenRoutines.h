// The two small routines every screen is drawn with.
#pragma once

#include <string_view>

#include "console/TextConsole.h"

namespace dv {

// MoveCursor, SetColor, then the text without a line end.
void PrintAt(TextConsole& console, std::string_view text, int column, int row, int foreground, int background);
// MoveCursor, then SetColor.
void SetPosColor(TextConsole& console, int column, int row, int foreground, int background);

}  // namespace dv
