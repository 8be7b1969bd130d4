// The value entry dialog: asks for one whole number within the value's
// range, in a small frame beside the menu, and returns only with an accepted
// value. It cannot be cancelled.
#pragma once

#include <cstdint>

#include "console/TextConsole.h"
#include "editor/TypedText.h"  // FilterChars, kAllowedChars
#include "model/ValueTable.h"

namespace dv {

// The input stands on `row`, the frame on the rows around it. Its look follows
// the value's width: for a 16-bit value the right column is 30 columns in and
// the title shows the maximum in the signed-number format,
// "ENTER VALUE ( 0 TO 200 )"; for a 32-bit value it is 32 columns in, the
// maximum right-aligned in nine columns, "ENTER VALUE ( 0 TO   1000000)".
std::int32_t EnterValue(TextConsole& console, const ValueInfo& value, int row);

}  // namespace dv
