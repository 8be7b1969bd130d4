// Every key a terminal's bytes may decode to: an ordinary key (code 1-255,
// scan 0) or an extended one (code 0 and a scan code the PC keyboard gives
// for a key the decoder knows). The key tests and the decoder fuzzer hold
// the decoder to it.
#pragma once

#include <cstddef>

#include "console/Key.h"
#include "console/KeyForms.h"
#include "console/ScanCodes.h"
#include "platform/terminal/keys/AltKeys.h"

namespace dvtest {

inline bool IsDecodableKey(const dv::Key& key) {
  if (key.ch != 0) return key.scan == 0;
  if (key.scan == dv::scan::kCtrlAt || key.scan == dv::scan::kShiftTab || dv::IsAltScan(key.scan)) return true;
  for (int b = 0; b < dv::pckey::kExtendedBases; ++b) {
    const dv::pckey::Forms& f = dv::pckey::kForms[static_cast<std::size_t>(b)];
    if (key.scan == f.plain.scan || key.scan == f.shift.scan || key.scan == f.ctrl.scan || key.scan == f.alt.scan)
      return true;
  }
  return false;
}

}  // namespace dvtest
