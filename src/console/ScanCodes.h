// The PC keyboard's scan codes, as an extended key (character code 0)
// carries them. Named here so that no routine compares bare numbers.
#pragma once

#include <cstdint>

namespace dv {

namespace scan {
// Keys that also have a character code: Esc 27, Backspace 8, Tab 9, Enter 13.
inline constexpr std::uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
                              kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139,
                              kAltF12 = 140;
inline constexpr std::uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
inline constexpr std::uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157,
                              kAltEnd = 159, kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;
inline constexpr std::uint8_t kCtrlAt = 3;  // Ctrl+@ (NUL): code 0, scan 3
}  // namespace scan

}  // namespace dv
