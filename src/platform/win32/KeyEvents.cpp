#include "platform/win32/KeyEvents.h"

#include <array>

#include "console/Cp437.h"
#include "console/KeyForms.h"
#include "console/ScanCodes.h"

namespace dv::win32 {

namespace {

constexpr Key X(std::uint8_t code) { return Key{0, code}; }

// The keys whose codes do not follow from a character, by virtual key: the
// console's table gives their forms. Enter, Esc, Backspace and Tab are here
// because consoles give them with varying (or no) characters.
struct SpecialKey {
  std::uint16_t virtualKey;
  int base;
};

// clang-format off
constexpr std::array<SpecialKey, 17> kSpecialKeys{{
  {vk::kHome, pckey::Home},     {vk::kUp, pckey::Up},        {vk::kPrior, pckey::PgUp},
  {vk::kLeft, pckey::Left},     {vk::kClear, pckey::Center}, {vk::kRight, pckey::Right},
  {vk::kEnd, pckey::End},       {vk::kDown, pckey::Down},    {vk::kNext, pckey::PgDn},
  {vk::kInsert, pckey::Ins},    {vk::kDelete, pckey::Del},   {vk::kF11, pckey::F1 + 10},
  {vk::kF12, pckey::F12},       {vk::kEscape, pckey::Escape}, {vk::kBack, pckey::Backspace},
  {vk::kTab, pckey::Tab},       {vk::kReturn, pckey::Enter},
}};
// clang-format on

// clang-format off
// Scan codes of the letter keys A to Z, for consoles that leave them out.
constexpr std::array<std::uint8_t, 26> kLetterScan{
  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// clang-format on

bool IsModifierOnly(std::uint16_t v) {
  return v == vk::kShift || v == vk::kControl || v == vk::kMenu || v == vk::kPause || v == vk::kCapital ||
         v == vk::kNumLock || v == vk::kScroll || v == vk::kLWin || v == vk::kRWin || v == vk::kApps ||
         (v >= vk::kLShift && v <= vk::kRMenu) || v == vk::kCancel;  // Ctrl+Break comes as a control event
}

int SpecialBase(std::uint16_t v) {
  for (const SpecialKey& k : kSpecialKeys)
    if (k.virtualKey == v) return k.base;
  return -1;
}

// A character, as every host types it.
std::optional<Key> CharacterKey(char16_t c, std::uint8_t scanCode) {
  if (c >= 0xD800 && c <= 0xDBFF) return std::nullopt;  // its second half follows as a key of its own
  return TypedKey(c, scanCode);
}

}  // namespace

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

  int base = SpecialBase(v);
  if (base < 0 && v >= vk::kF1 && v <= vk::kF10) base = pckey::F1 + (v - vk::kF1);
  if (base >= 0) {
    Key k = pckey::FormOf(base, shift, ctrl, alt);
    if (k == Key{}) return std::nullopt;
    return k;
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
