// The keys whose PC codes change with Shift, Ctrl or Alt in a way no
// character tells: the cursor block, the function keys, keypad 5 without
// Num Lock, and Esc, Backspace, Tab and Enter. Every host picks its keys'
// forms from this one table.
#pragma once

#include <array>
#include <cstdint>

#include "console/Key.h"
#include "console/ScanCodes.h"

namespace dv::pckey {

// clang-format off
enum Base : int {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1, kF12 = kF1 + 11,
  kCenter, kEscape, kBackspace, kTab, kEnter, kBaseCount
};
// clang-format on
// Those up to F12 are extended keys in every form.
inline constexpr int kExtendedBases = kF12 + 1;

// One key's four forms; ch 0 makes it an extended key with that scan code,
// Key{} a form the PC keyboard does not give.
struct Forms {
  Key plain, shift, ctrl, alt;
};

inline constexpr std::array<Forms, kBaseCount> kForms = [] {
  constexpr auto X = [](std::uint8_t code) { return Key{0, code}; };
  std::array<Forms, kBaseCount> t{};
  t[kUp] = {X(scan::kUp), X(scan::kUp), X(scan::kCtrlUp), X(scan::kAltUp)};
  t[kDown] = {X(scan::kDown), X(scan::kDown), X(scan::kCtrlDown), X(scan::kAltDown)};
  t[kLeft] = {X(scan::kLeft), X(scan::kLeft), X(scan::kCtrlLeft), X(scan::kAltLeft)};
  t[kRight] = {X(scan::kRight), X(scan::kRight), X(scan::kCtrlRight), X(scan::kAltRight)};
  t[kHome] = {X(scan::kHome), X(scan::kHome), X(scan::kCtrlHome), X(scan::kAltHome)};
  t[kEnd] = {X(scan::kEnd), X(scan::kEnd), X(scan::kCtrlEnd), X(scan::kAltEnd)};
  t[kPgUp] = {X(scan::kPgUp), X(scan::kPgUp), X(scan::kCtrlPgUp), X(scan::kAltPgUp)};
  t[kPgDn] = {X(scan::kPgDn), X(scan::kPgDn), X(scan::kCtrlPgDn), X(scan::kAltPgDn)};
  t[kIns] = {X(scan::kIns), X(scan::kIns), X(scan::kCtrlIns), X(scan::kAltIns)};
  t[kDel] = {X(scan::kDel), X(scan::kDel), X(scan::kCtrlDel), X(scan::kAltDel)};
  for (int i = 0; i < 10; ++i) {
    auto n = static_cast<std::uint8_t>(i);
    t[kF1 + i] = {X(static_cast<std::uint8_t>(scan::kF1 + n)), X(static_cast<std::uint8_t>(scan::kShiftF1 + n)),
                  X(static_cast<std::uint8_t>(scan::kCtrlF1 + n)), X(static_cast<std::uint8_t>(scan::kAltF1 + n))};
  }
  t[kF1 + 10] = {X(scan::kF11), X(scan::kShiftF11), X(scan::kCtrlF11), X(scan::kAltF11)};
  t[kF1 + 11] = {X(scan::kF12), X(scan::kShiftF12), X(scan::kCtrlF12), X(scan::kAltF12)};
  t[kCenter] = {X(scan::kCenter), X(scan::kCenter), X(scan::kCtrlCenter), Key{}};
  t[kEscape] = {Key{27, scan::kEsc}, Key{27, scan::kEsc}, Key{27, scan::kEsc}, X(scan::kEsc)};
  t[kBackspace] = {Key{8, scan::kBackspace}, Key{8, scan::kBackspace}, Key{127, scan::kBackspace}, X(scan::kBackspace)};
  t[kTab] = {Key{9, scan::kTab}, X(scan::kShiftTab), X(scan::kCtrlTab), X(scan::kAltTab)};
  t[kEnter] = {Key{13, scan::kEnter}, Key{13, scan::kEnter}, Key{10, scan::kEnter}, X(scan::kEnter)};
  return t;
}();

// The form with the modifiers held, Alt before Ctrl before Shift, as a
// console or a browser reports them.
constexpr Key FormOf(int base, bool shift, bool ctrl, bool alt) {
  const Forms& f = kForms[static_cast<std::size_t>(base)];
  return alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.plain;
}

}  // namespace dv::pckey
