#include "platform/terminal/keys/KeySequences.h"

#include <algorithm>

#include "platform/terminal/keys/AltKeys.h"
#include "platform/terminal/keys/KeyDecoder.h"

namespace dv::keyseq {

Key Extended(int base, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  bool alt = (bits & 10) != 0;
  // Ctrl with Alt has no PC code.
  if ((bits & 4) && alt) return Key{0, scan::kNoPcKey};
  return FormOf(base, (bits & 1) != 0, (bits & 4) != 0, alt);
}

Key AltOf(const Key& key) {
  if (key.ch != 0 || key.scan == 0) return Key{0, scan::kNoPcKey};
  for (int b = 0; b < kExtendedBases; ++b) {
    const Forms& f = kForms[static_cast<std::size_t>(b)];
    if (key.scan == f.plain.scan || key.scan == f.shift.scan || key.scan == f.alt.scan) return f.alt;
  }
  return Key{0, scan::kNoPcKey};
}

int TildeBase(int n) {
  switch (n) {
    case 1:
    case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return kF1 + 5 + (n - 17);
    case 23: return kF1 + 10;
    case 24: return kF1 + 11;
    default: return -1;
  }
}

int LetterBase(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return kF1 + (f - 'P');
    default: return -1;
  }
}

std::array<int, 2> Params(std::string_view p) {
  std::array<int, 2> out{1, 1};
  std::size_t field = 0;
  int value = -1;
  for (char c : p) {
    if (c == ';') {
      if (field < 2 && value >= 0) out[field] = value;
      ++field;
      value = -1;
    } else if ((c >= '0' && c <= '9')) {
      value = value < 0 ? c - '0' : std::min(value * 10 + (c - '0'), 9999);
    }
  }
  if (field < 2 && value >= 0) out[field] = value;
  return out;
}

}  // namespace dv::keyseq

namespace dv {

using namespace keyseq;

bool IsDecodableKey(const Key& key) {
  if (key.ch != 0) return key.scan == 0;
  if (key.scan == scan::kCtrlAt || key.scan == scan::kShiftTab || IsAltScan(key.scan)) return true;
  for (int b = 0; b < kExtendedBases; ++b) {
    const Forms& f = kForms[static_cast<std::size_t>(b)];
    if (key.scan == f.plain.scan || key.scan == f.shift.scan || key.scan == f.ctrl.scan || key.scan == f.alt.scan)
      return true;
  }
  return false;
}

}  // namespace dv
