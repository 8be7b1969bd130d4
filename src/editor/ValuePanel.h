#pragma once

#include "console/TextConsole.h"
#include "model/GameValues.h"

namespace dv {

// Blanks the whole screen and draws the framed panel of the eleven values.
void ShowValues(TextConsole& console, const GameValues& values);

}  // namespace dv
