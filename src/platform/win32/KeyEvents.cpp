#include "platform/win32/KeyEvents.h"

#include <array>

#include "console/Cp437.h"
#include "console/ScanCodes.h"

namespace dv::win32 {

namespace {

// One key's four forms; ch 0 makes it an extended key with that scan code.
struct Forms {
  Key plain, shift, ctrl, alt;
};

constexpr Key X(std::uint8_t code) { return Key{0, code}; }

// The keys whose codes do not follow from a character: the function keys,
// the cursor block, and the few editing keys whose BIOS codes differ by
// modifier. Enter, Esc, Backspace and Tab are here because consoles give
// them with varying (or no) characters.
struct SpecialKey {
  std::uint16_t virtualKey;
  Forms forms;
};

// clang-format off
constexpr std::array<SpecialKey, 17> kSpecialKeys{{
  //  key          plain                     shift                    ctrl                        alt
  {vk::kHome,   {X(scan::kHome),  X(scan::kHome),  X(scan::kCtrlHome),  X(scan::kAltHome)}},
  {vk::kUp,     {X(scan::kUp),    X(scan::kUp),    X(scan::kCtrlUp),    X(scan::kAltUp)}},
  {vk::kPrior,  {X(scan::kPgUp),  X(scan::kPgUp),  X(scan::kCtrlPgUp),  X(scan::kAltPgUp)}},
  {vk::kLeft,   {X(scan::kLeft),  X(scan::kLeft),  X(scan::kCtrlLeft),  X(scan::kAltLeft)}},
  {vk::kClear,  {X(scan::kCenter), X(scan::kCenter), X(scan::kCtrlCenter), Key{}}},
  {vk::kRight,  {X(scan::kRight), X(scan::kRight), X(scan::kCtrlRight), X(scan::kAltRight)}},
  {vk::kEnd,    {X(scan::kEnd),   X(scan::kEnd),   X(scan::kCtrlEnd),   X(scan::kAltEnd)}},
  {vk::kDown,   {X(scan::kDown),  X(scan::kDown),  X(scan::kCtrlDown),  X(scan::kAltDown)}},
  {vk::kNext,   {X(scan::kPgDn),  X(scan::kPgDn),  X(scan::kCtrlPgDn),  X(scan::kAltPgDn)}},
  {vk::kInsert, {X(scan::kIns),   X(scan::kIns),   X(scan::kCtrlIns),   X(scan::kAltIns)}},
  {vk::kDelete, {X(scan::kDel),   X(scan::kDel),   X(scan::kCtrlDel),   X(scan::kAltDel)}},
  {vk::kF11,    {X(scan::kF11),   X(scan::kShiftF11), X(scan::kCtrlF11), X(scan::kAltF11)}},
  {vk::kF12,    {X(scan::kF12),   X(scan::kShiftF12), X(scan::kCtrlF12), X(scan::kAltF12)}},
  {vk::kEscape, {Key{27, scan::kEsc},   Key{27, scan::kEsc},       Key{27, scan::kEsc},      X(scan::kEsc)}},
  {vk::kBack,   {Key{8, scan::kBackspace}, Key{8, scan::kBackspace}, Key{127, scan::kBackspace}, X(scan::kBackspace)}},
  {vk::kTab,    {Key{9, scan::kTab},    X(scan::kShiftTab),        X(scan::kCtrlTab),        X(scan::kAltTab)}},
  {vk::kReturn, {Key{13, scan::kEnter}, Key{13, scan::kEnter},     Key{10, scan::kEnter},    X(scan::kEnter)}},
}};

// Scan codes of the letter keys A to Z, for consoles that leave them out.
constexpr std::array<std::uint8_t, 26> kLetterScan{
  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// clang-format on

bool IsModifierOnly(std::uint16_t v) {
  return v == vk::kShift || v == vk::kControl || v == vk::kMenu || v == vk::kPause || v == vk::kCapital ||
         v == vk::kNumLock || v == vk::kScroll || v == vk::kLWin || v == vk::kRWin || v == vk::kApps ||
         (v >= vk::kLShift && v <= vk::kRMenu) || v == vk::kCancel;  // Ctrl+Break comes as a control event
}

const Forms* SpecialForms(std::uint16_t v) {
  for (const SpecialKey& k : kSpecialKeys)
    if (k.virtualKey == v) return &k.forms;
  return nullptr;
}

// A character the PC has no code for is still a key typed: the bell's.
std::optional<Key> CharacterKey(char16_t c, std::uint8_t scanCode) {
  if (c >= 0xD800 && c <= 0xDBFF) return std::nullopt;  // its second half follows as a key of its own
  auto code = Cp437FromUnicode(c);
  if (!code) return Key{0, scan::kNoPcKey};
  return Key{*code, scanCode};
}

}  // namespace

std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  if (c == 0x00A0) return 255;
  for (int code = 1; code < 256; ++code)
    if (code != ' ' && kCp437[static_cast<std::size_t>(code)] == c) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

std::optional<Key> KeyFromEvent(const KeyEvent& e) {
  const auto scanCode = static_cast<std::uint8_t>(e.scanCode);
  if (!e.keyDown) {
    // An Alt+keypad code is delivered when Alt is let go.
    if (e.virtualKey == vk::kMenu && e.unicodeChar != 0) return CharacterKey(e.unicodeChar, 0);
    return std::nullopt;
  }
  if (IsModifierOnly(e.virtualKey)) return std::nullopt;

  const std::uint32_t s = e.controlState;
  const bool alt = (s & (ctl::kLeftAlt | ctl::kRightAlt)) != 0;
  const bool ctrl = (s & (ctl::kLeftCtrl | ctl::kRightCtrl)) != 0;
  const bool shift = (s & ctl::kShift) != 0;
  const std::uint16_t v = e.virtualKey;

  // AltGr arrives as right Alt with left Ctrl, and left Ctrl with left Alt
  // gives the same characters: a printable one is typed text either way.
  if (alt && ctrl && e.unicodeChar >= 0x20 && e.unicodeChar != 0x7F) return CharacterKey(e.unicodeChar, scanCode);

  if (const Forms* f = SpecialForms(v)) {
    Key k = alt ? f->alt : ctrl ? f->ctrl : shift ? f->shift : f->plain;
    if (k == Key{}) return std::nullopt;
    return k;
  }
  if (v >= vk::kF1 && v <= vk::kF10) {
    auto n = static_cast<std::uint8_t>(v - vk::kF1);
    return X(static_cast<std::uint8_t>((alt     ? scan::kAltF1
                                        : ctrl  ? scan::kCtrlF1
                                        : shift ? scan::kShiftF1
                                                : scan::kF1) +
                                       n));
  }

  const bool letter = v >= 'A' && v <= 'Z';
  const bool digit = v >= '0' && v <= '9';
  const std::uint8_t keyScan = scanCode != 0 ? scanCode : letter ? kLetterScan[static_cast<std::size_t>(v - 'A')] : 0;

  if (alt) {
    if (v >= vk::kNumpad0 && v <= vk::kNumpad9) return std::nullopt;  // part of an Alt+keypad code
    if (digit) return X(static_cast<std::uint8_t>(scan::kAlt1 + (v == '0' ? 9 : v - '1')));
    if (v == vk::kOemMinus) return X(scan::kAltMinus);
    if (v == vk::kOemPlus) return X(scan::kAltEquals);
    if (keyScan != 0) return X(keyScan);
    return std::nullopt;
  }
  if (ctrl) {
    if (letter) return Key{static_cast<std::uint8_t>(v - 'A' + 1), keyScan};
    if (v == '2') return X(scan::kCtrlAt);
    if (v == '6') return Key{30, keyScan};
    if (v == vk::kOemMinus) return Key{31, keyScan};
    if (e.unicodeChar == ' ') return Key{' ', keyScan};
    if (e.unicodeChar > 0 && e.unicodeChar < 0x20) return Key{static_cast<std::uint8_t>(e.unicodeChar), keyScan};
    return std::nullopt;
  }
  if (e.unicodeChar != 0) return CharacterKey(e.unicodeChar, keyScan);
  return std::nullopt;
}

}  // namespace dv::win32
