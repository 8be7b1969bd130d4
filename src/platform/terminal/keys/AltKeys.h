// Alt held with a typing key, as the PC keyboard reports it: one extended
// key, code 0 and the scan code of the key (Alt+X is 0, 45).
#pragma once

#include <cstdint>

#include "console/Host.h"

namespace dv {

// Alt with the key that sends `byte` (a letter either case, a digit, the
// punctuation of a US keyboard, Enter, Backspace, Tab, Esc); the key no
// routine acts on where the PC has no code; a space stays a space.
Key AltKeyOf(std::uint8_t byte);

// True for every scan code AltKeyOf can give.
bool IsAltScan(std::uint8_t code);

}  // namespace dv
