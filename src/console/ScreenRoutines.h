// The two small routines every screen is drawn with.
#pragma once

#include <string_view>

#include "console/TextConsole.h"

namespace dv {

// MoveCursor, SetColor, then the text without a line end.
void PrintAt(TextConsole& console, std::string_view text, float column, float row, float foreground, float background);
// MoveCursor, then SetColor.
void SetPosColor(TextConsole& console, float column, float row, float foreground, float background);

}  // namespace dv
