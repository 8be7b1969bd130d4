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
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1, F12 = F1 + 11,
  Center, Escape, Backspace, Tab, Enter, kBaseCount
};
// clang-format on
// Those up to F12 are extended keys in every form.
inline constexpr int kExtendedBases = F12 + 1;

// One key's four forms; ch 0 makes it an extended key with that scan code,
// Key{} a form the PC keyboard does not give.
struct Forms {
  Key plain, shift, ctrl, alt;
};

inline constexpr std::array<Forms, kBaseCount> kForms = [] {
  constexpr auto X = [](std::uint8_t code) { return Key{0, code}; };
  std::array<Forms, kBaseCount> t{};
  t[Up] = {X(scan::kUp), X(scan::kUp), X(scan::kCtrlUp), X(scan::kAltUp)};
  t[Down] = {X(scan::kDown), X(scan::kDown), X(scan::kCtrlDown), X(scan::kAltDown)};
  t[Left] = {X(scan::kLeft), X(scan::kLeft), X(scan::kCtrlLeft), X(scan::kAltLeft)};
  t[Right] = {X(scan::kRight), X(scan::kRight), X(scan::kCtrlRight), X(scan::kAltRight)};
  t[Home] = {X(scan::kHome), X(scan::kHome), X(scan::kCtrlHome), X(scan::kAltHome)};
  t[End] = {X(scan::kEnd), X(scan::kEnd), X(scan::kCtrlEnd), X(scan::kAltEnd)};
  t[PgUp] = {X(scan::kPgUp), X(scan::kPgUp), X(scan::kCtrlPgUp), X(scan::kAltPgUp)};
  t[PgDn] = {X(scan::kPgDn), X(scan::kPgDn), X(scan::kCtrlPgDn), X(scan::kAltPgDn)};
  t[Ins] = {X(scan::kIns), X(scan::kIns), X(scan::kCtrlIns), X(scan::kAltIns)};
  t[Del] = {X(scan::kDel), X(scan::kDel), X(scan::kCtrlDel), X(scan::kAltDel)};
  for (int i = 0; i < 10; ++i) {
    auto n = static_cast<std::uint8_t>(i);
    t[F1 + i] = {X(static_cast<std::uint8_t>(scan::kF1 + n)), X(static_cast<std::uint8_t>(scan::kShiftF1 + n)),
                 X(static_cast<std::uint8_t>(scan::kCtrlF1 + n)), X(static_cast<std::uint8_t>(scan::kAltF1 + n))};
  }
  t[F1 + 10] = {X(scan::kF11), X(scan::kShiftF11), X(scan::kCtrlF11), X(scan::kAltF11)};
  t[F1 + 11] = {X(scan::kF12), X(scan::kShiftF12), X(scan::kCtrlF12), X(scan::kAltF12)};
  t[Center] = {X(scan::kCenter), X(scan::kCenter), X(scan::kCtrlCenter), Key{}};
  t[Escape] = {Key{27, scan::kEsc}, Key{27, scan::kEsc}, Key{27, scan::kEsc}, X(scan::kEsc)};
  t[Backspace] = {Key{8, scan::kBackspace}, Key{8, scan::kBackspace}, Key{127, scan::kBackspace}, X(scan::kBackspace)};
  t[Tab] = {Key{9, scan::kTab}, X(scan::kShiftTab), X(scan::kCtrlTab), X(scan::kAltTab)};
  t[Enter] = {Key{13, scan::kEnter}, Key{13, scan::kEnter}, Key{10, scan::kEnter}, X(scan::kEnter)};
  return t;
}();

// The form with the modifiers held, Alt before Ctrl before Shift, as a
// console or a browser reports them.
constexpr Key FormOf(int base, bool shift, bool ctrl, bool alt) {
  const Forms& f = kForms[static_cast<std::size_t>(base)];
  return alt ? f.alt : ctrl ? f.ctrl : shift ? f.shift : f.plain;
}

}  // namespace dv::pckey
