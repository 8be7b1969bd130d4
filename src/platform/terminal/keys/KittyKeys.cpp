/*
 * Turns the numbers of a CSI u sequence into a PC key in two separate steps. ParseFields splits
 * the parameter text, and KeyOf takes the code and the raw modifiers, folds the latter through
 * XtermModifier and tests the code against one range after another. The order of those tests
 * counts: keypad characters are first rewritten to ASCII and then treated as typing keys. KeyOf is
 * given no event, so telling a release from a press is left to the caller.
 */
#include "platform/terminal/keys/KittyKeys.h"

#include <algorithm>
#include <string_view>

#include "console/Cp437.h"
#include "console/ScanCodes.h"
#include "platform/terminal/keys/AltKeys.h"
#include "platform/terminal/keys/KeyDecoder.h"
#include "platform/terminal/keys/KeySequences.h"

namespace dv::kitty {

namespace {

using namespace keyseq;

constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kSuper = 8, kHyper = 16, kMeta = 32, kLocks = 64 | 128;

// The protocol's numbers for keys beyond Unicode's own characters.
constexpr int kCapsLock = 57358, kNumLock = 57360, kScrollLock = 57359;
constexpr int kKeypad0 = 57399, kKeypadBegin = 57427, kKeypadLeft = 57417;
constexpr int kFirstModifier = 57441, kLastModifier = 57452;

// The keypad's characters, 57399 to 57416, and its cursor keys after them.
constexpr std::string_view kKeypadChars = "0123456789./*-+\r=,";
// In the order of the codes from kKeypadLeft, since KeyOf indexes it by the difference: 57421 is
// entry 4, PgUp. The 10 in KeyOf's range check must match the number of entries.
constexpr pckey::Base kKeypadBases[] = {pckey::Left, pckey::Right, pckey::Up,  pckey::Down, pckey::PgUp,
                                        pckey::PgDn, pckey::Home,  pckey::End, pckey::Ins,  pckey::Del};

// Shift with a key of a US keyboard that types `c`.
char Shifted(char c) {
  // The two strings pair up by position and must stay equally long: '2' is at 2 in both senses,
  // giving '@'.
  static constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  auto at = kPlain.find(c);
  return at == std::string_view::npos ? c : kShifted[at];
}

Key Ch(int c) { return Key{static_cast<std::uint8_t>(c), 0}; }
Key Ext(std::uint8_t scan) { return Key{0, scan}; }

// Ctrl with a typing key, as the PC gives it; the bell's key where it gives none.
Key CtrlOf(int c) {
  if (c >= 'a' && c <= 'z') return Ch(c - 'a' + 1);
  switch (c) {
    case '@':
    case '2':
    case ' ': return Ext(scan::kCtrlAt);
    case '[': return Ch(27);
    case '\\': return Ch(28);
    case ']': return Ch(29);
    case '^':
    case '6': return Ch(30);
    case '_':
    case '-': return Ch(31);
    default: return Ext(scan::kNoPcKey);
  }
}

}  // namespace

Fields ParseFields(std::string_view params) {
  Fields f;
  int field = 0, sub = 0, value = -1;
  auto store = [&] {
    // An empty field keeps its default: ";5" leaves the code at 1 and sets the modifiers to 5.
    if (value < 0) return;
    if (field == 0 && sub == 0) f.code = value;
    if (field == 1 && sub == 0) f.modifiers = value;
    if (field == 1 && sub == 1) f.event = value;
  };
  for (char c : params) {
    if (c == ';' || c == ':') {
      store();
      value = -1;
      if (c == ';') {
        ++field;
        sub = 0;
      } else {
        ++sub;
      }
    } else if (c >= '0' && c <= '9') {
      // The cap keeps the next multiplication by ten within an int, however many digits come.
      value = value < 0 ? c - '0' : std::min(value * 10 + (c - '0'), 9999999);
    }
  }
  // The last number has no separator after it to store it.
  store();
  return f;
}

int XtermModifier(int modifiers) {
  // 0 and 1 both mean no modifiers. Ctrl with Caps Lock comes as 69: less 1 is 68, without the
  // lock bit 4, so the result is 5.
  int bits = (modifiers > 1 ? modifiers - 1 : 0) & ~kLocks;
  if (bits & (kSuper | kHyper)) return -1;
  int alt = (bits & (kAlt | kMeta)) ? kAlt : 0;
  return 1 + ((bits & (kShift | kCtrl)) | alt);
}

bool KeyOf(int code, int modifiers, Key& key) {
  if (code == kCapsLock || code == kNumLock || code == kScrollLock) return false;
  if (code >= kFirstModifier && code <= kLastModifier) return false;
  if (code == kKeypadBegin) return false;  // Keypad 5 without Num Lock: no key, as in the legacy form
  const int xmod = XtermModifier(modifiers);
  if (xmod < 0) {
    key = Ext(scan::kNoPcKey);
    return true;
  }
  if (code >= kKeypadLeft && code < kKeypadLeft + 10) {
    key = Extended(kKeypadBases[code - kKeypadLeft], xmod);
    return true;
  }
  // From here a keypad key is its character: 57414 becomes '\r' and takes the Enter case below.
  if (code >= kKeypad0 && code < kKeypad0 + static_cast<int>(kKeypadChars.size()))
    code = static_cast<unsigned char>(kKeypadChars[static_cast<std::size_t>(code - kKeypad0)]);

  const int bits = xmod - 1;
  const bool shift = bits & kShift, alt = bits & kAlt, ctrl = bits & kCtrl;
  // Settled before the switch, so the choices below never meet both and testing Alt first hides no
  // Ctrl.
  if (ctrl && alt) {
    key = Ext(scan::kNoPcKey);
    return true;
  }
  switch (code) {
    case 27: key = alt ? AltKeyOf(27) : Ch(27); return true;
    case 13: key = alt ? AltKeyOf('\r') : ctrl ? Ch(10) : Ch(13); return true;
    case 9: key = alt ? AltKeyOf('\t') : ctrl ? Ext(scan::kNoPcKey) : shift ? Ext(scan::kShiftTab) : Ch(9); return true;
    case 8:
    case 127: key = alt ? AltKeyOf(8) : ctrl ? Ch(127) : Ch(8); return true;
    default: break;
  }
  if (code >= 32 && code < 127) {
    char c = static_cast<char>(code);
    // CtrlOf gets the unshifted character, so Shift makes no difference to a Ctrl key.
    key = alt ? AltKeyOf(static_cast<std::uint8_t>(c)) : ctrl ? CtrlOf(c) : Ch(shift ? Shifted(c) : c);
    return true;
  }
  // 57344 starts Unicode's private use area, where the protocol numbers its own keys.
  if (code >= 128 && code < 57344) {  // a character beyond ASCII
    if (alt || ctrl) {
      key = Ext(scan::kNoPcKey);
      return true;
    }
    auto typed = TypedKey(static_cast<char32_t>(code));
    if (!typed) return false;  // a C1 control
    key = *typed;
    return true;
  }
  key = Ext(scan::kNoPcKey);  // F13 and beyond, media keys, Menu, Pause: the PC has none
  return true;
}

}  // namespace dv::kitty
