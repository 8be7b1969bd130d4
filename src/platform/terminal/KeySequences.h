// The sequences terminals send for the keys that take modifiers (cursor
// keys, Home/End, PgUp/PgDn, Ins/Del, F1-F12): which key a sequence names, and
// its PC scan code plain and with Shift, Ctrl or Alt.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/Key.h"
#include "console/ScanCodes.h"

namespace dv::keyseq {

// The keys that take modifiers, with their scan codes plain, with Shift, Ctrl, Alt.
enum Base { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1, kF12 = kF1 + 11, kBaseCount };

struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<Scans, kBaseCount> kScans = [] {
  std::array<Scans, kBaseCount> t{};
  t[kUp] = {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp};
  t[kDown] = {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown};
  t[kLeft] = {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
  t[kRight] = {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight};
  t[kHome] = {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome};
  t[kEnd] = {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
  t[kPgUp] = {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp};
  t[kPgDn] = {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn};
  t[kIns] = {scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns};
  t[kDel] = {scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel};
  for (int i = 0; i < 10; ++i) {
    auto n = static_cast<std::uint8_t>(i);
    t[kF1 + i] = {static_cast<std::uint8_t>(scan::kF1 + n), static_cast<std::uint8_t>(scan::kShiftF1 + n),
                  static_cast<std::uint8_t>(scan::kCtrlF1 + n), static_cast<std::uint8_t>(scan::kAltF1 + n)};
  }
  t[kF1 + 10] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  t[kF1 + 11] = {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
  return t;
}();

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
