// Keys as a terminal reports them with the kitty keyboard protocol's
// "disambiguate escape codes" flag: CSI code ; modifiers u for the typing
// keys, the usual CSI forms for the others, with the protocol's modifier
// bits and, after a colon, the kind of event. Each becomes the PC key that
// the legacy bytes of the same key give.
#pragma once

#include <string_view>

#include "console/Key.h"

namespace dv::kitty {

// The fields of such a sequence: the key's number, the modifiers as sent
// (1 + bits) and the event (1 press, 2 repeat, 3 release).
struct Fields {
  int code = 1;
  int modifiers = 1;
  int event = 1;
};
Fields ParseFields(std::string_view params);

// The modifier in xterm's form (1 + Shift 1, Alt 2, Ctrl 4) for the
// protocol's bits; the lock keys count for nothing, Meta counts as Alt.
// -1 for Super or Hyper, which the PC keyboard lacks.
int XtermModifier(int modifiers);

// The PC key for CSI code ; modifiers u. False when it is no key at all
// (a lock or modifier key on its own, Keypad 5, a character the PC cannot
// show).
bool KeyOf(int code, int modifiers, Key& key);

}  // namespace dv::kitty
