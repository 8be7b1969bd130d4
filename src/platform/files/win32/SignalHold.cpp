#include "platform/files/SignalHold.h"

namespace dv {

// Nothing to hold: the console's close, logoff and shutdown events are acted
// on only where the program waits for a key, and the event handler holds the
// process until then, so a save is never cut short. Nor does a file-size
// limit end a process here.

FileSizeLimitFails::FileSizeLimitFails() {}
FileSizeLimitFails::~FileSizeLimitFails() {}

SignalHold::SignalHold() {}
SignalHold::~SignalHold() {}

FaultsFromOutsideWait::FaultsFromOutsideWait() {}
FaultsFromOutsideWait::~FaultsFromOutsideWait() {}

}  // namespace dv
