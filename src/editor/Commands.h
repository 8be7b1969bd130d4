#pragma once

namespace dv {

struct Session;

// One pass of the main menu: pick an item and carry it out.
void RunMenuCommand(Session& s);

}  // namespace dv
