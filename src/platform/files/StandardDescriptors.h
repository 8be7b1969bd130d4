// The standard descriptors made safe before a program opens anything.
#pragma once

namespace dv {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file opened later takes one of those numbers and receives what is meant
// for standard output or error; what was closed still receives nothing.
// False when /dev/null cannot be opened: the program must end at once.
// Windows hands out handles, never these numbers, and needs nothing here.
bool OpenClosedStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the call above put
// /dev/null on it: what is written there reaches nobody, and output that was
// asked for (--help, a listing) has failed as a write does ("Bad file
// descriptor"). Always false on Windows.
bool StandardDescriptorWasClosed(int fd);

}  // namespace dv
