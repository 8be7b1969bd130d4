/*
 * Maps the parameters and final letters of terminal key sequences to PC keys. Params splits the
 * numbers, TildeBase or LetterBase picks a base key or -1, and Extended applies the modifier to a
 * base its caller has checked.
 */
#include "platform/terminal/keys/KeySequences.h"

#include <algorithm>

#include "platform/terminal/keys/AltKeys.h"

namespace dv::keyseq {

Key Extended(int base, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  // The modifier is one more than its bit mask: 1 Shift, 4 Ctrl, 2 or 8 Alt; 6 gives bits 5,
  // Ctrl+Shift.
  bool alt = (bits & 10) != 0;
  // Ctrl with Alt has no PC code.
  if ((bits & 4) && alt) return Key{0, scan::kNoPcKey};
  return pckey::FormOf(base, (bits & 1) != 0, (bits & 4) != 0, alt);
}

Key AltOf(const Key& key) {
  if (key.ch != 0 || key.scan == 0) return Key{0, scan::kNoPcKey};
  for (int b = 0; b < pckey::kExtendedBases; ++b) {
    const pckey::Forms& f = pckey::kForms[static_cast<std::size_t>(b)];
    // No Ctrl scan is compared, in line with Extended, where Ctrl with Alt has no code.
    if (key.scan == f.plain.scan || key.scan == f.shift.scan || key.scan == f.alt.scan) return f.alt;
  }
  return Key{0, scan::kNoPcKey};
}

int TildeBase(int n) {
  switch (n) {
    case 1:
    case 7: return pckey::Home;
    case 2: return pckey::Ins;
    case 3: return pckey::Del;
    case 4:
    case 8: return pckey::End;
    case 5: return pckey::PgUp;
    case 6: return pckey::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return pckey::F1 + (n - 11);
    // The numbering skips 16, so this run has its own offset: 17 gives F6.
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return pckey::F1 + 5 + (n - 17);
    case 23: return pckey::F1 + 10;
    case 24: return pckey::F1 + 11;
    default: return -1;
  }
}

int LetterBase(char f) {
  switch (f) {
    case 'A': return pckey::Up;
    case 'B': return pckey::Down;
    case 'C': return pckey::Right;
    case 'D': return pckey::Left;
    case 'H': return pckey::Home;
    case 'F': return pckey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return pckey::F1 + (f - 'P');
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
      // The cap keeps long digit runs from overflowing.
      value = value < 0 ? c - '0' : std::min(value * 10 + (c - '0'), 9999);
    }
  }
  // An empty field keeps its default of 1: ";5" gives {1, 5}.
  if (field < 2 && value >= 0) out[field] = value;
  return out;
}

}  // namespace dv::keyseq
