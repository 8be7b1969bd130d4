// The screen as text for a screen reader: what the cells say, row by row,
// without the boxes, and which text stands out in bright white (the chosen
// menu item, the line being typed), as a sighted user reads it.
#pragma once

#include <string>

#include "console/Cell.h"

namespace dv::web {

// One line per row that holds text, in UTF-8, spaces collapsed; a run of
// bright white text is followed by " (highlighted)".
std::string ScreenText(const CellGrid& cells);

}  // namespace dv::web
