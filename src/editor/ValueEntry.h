// The value entry dialog: asks for one whole number within a range, in a
// small frame beside the menu, and returns only with an accepted value,
// which it leaves in EnteredValue. It cannot be cancelled.
#pragma once

#include "editor/TypedText.h"  // FilterChars, AllowedChars

namespace dv {

struct Session;

// Frame right column left + 30; the title shows the maximum in the
// signed-number format: "ENTER VALUE ( 0 TO 200 )".
void EnterIntegerValue(Session& s, float minValue, float maxValue, float left, float top, float frameFg, float frameBg,
                       float inputFg, float inputBg, float frameStyle);
// Frame right column left + 32; the maximum right-aligned in nine columns:
// "ENTER VALUE ( 0 TO   1000000)".
void EnterLongValue(Session& s, float minValue, float maxValue, float left, float top, float frameFg, float frameBg,
                    float inputFg, float inputBg, float frameStyle);

}  // namespace dv
