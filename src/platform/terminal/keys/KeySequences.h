// The sequences terminals send for the keys that take modifiers (cursor
// keys, Home/End, PgUp/PgDn, Ins/Del, F1-F12): which key a sequence names,
// and its PC scan code with the modifiers the sequence carries.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/Key.h"
#include "console/KeyForms.h"
#include "console/ScanCodes.h"

namespace dv::keyseq {

// xterm's modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl | 8 Meta).
// Meta counts as Alt; Ctrl with Alt has no PC code.
Key Extended(int base, int modifier);
// Alt held with a key that came as a sequence.
Key AltOf(const Key& key);
// The key of a vt220-style "CSI n ~" number; -1 for none.
int TildeBase(int n);
// The key of a final letter shared by CSI and SS3 (arrows, Home/End, F1-F4); -1 for none.
int LetterBase(char f);
// Parameters "a;b" of a CSI: a missing number reads as 1.
std::array<int, 2> Params(std::string_view p);

}  // namespace dv::keyseq
