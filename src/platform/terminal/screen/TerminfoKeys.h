// The key strings of the current terminal's terminfo entry, for KeyDecoder:
// they cover terminals whose keys do not follow the usual CSI/SS3 forms
// (the Linux console's Shift+Tab is Esc Tab, for one).
#pragma once

#include "platform/terminal/keys/KeyDecoder.h"
#include "platform/terminal/screen/Terminfo.h"

namespace dv {

void AddTerminfoKeys(KeyDecoder& decoder, const Terminfo& info);

}  // namespace dv
