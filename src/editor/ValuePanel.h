#pragma once

namespace dv {

struct Session;

// Blanks the whole screen and draws the framed panel of the eleven values.
void ShowValues(Session& s);

}  // namespace dv
