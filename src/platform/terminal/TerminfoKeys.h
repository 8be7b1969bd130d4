// The key strings of the current terminal's terminfo entry, for KeyDecoder:
// they cover terminals whose keys do not follow the usual CSI/SS3 forms
// (the Linux console's Shift+Tab is Esc Tab, for one).
#pragma once

#include "platform/terminal/KeyDecoder.h"

namespace dv {

// Needs a terminal set up (setupterm, or Terminfo::Select).
void AddTerminfoKeys(KeyDecoder& decoder);

}  // namespace dv
