// Frames in three styles with their insides blanked, in one pair of colours.
#pragma once

#include "console/TextConsole.h"

namespace dv {

// DrawBox takes its numbers as reals; one that stands for a place, a count
// or a colour is rounded this way: to nearest, a half to even. Outside the
// 16-bit range, or not a number, it is the console error.
int RoundHalfEven(float value);

// Style 1 single line, 2 double line, 3 half block. A bad style or an empty
// extent writes "DRAWBOX ERROR:" and the seven arguments at the cursor, then
// ends the program (BoxErrorEnd); nothing of the box is drawn. An edge off
// the screen is the console error when that piece is placed; the pieces
// placed before it stay.
void DrawBox(TextConsole& console, float left, float top, float right, float bottom, float style, float foreground,
             float background);

}  // namespace dv
