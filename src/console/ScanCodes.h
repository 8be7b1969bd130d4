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
inline constexpr std::uint8_t kCtrlAt = 3;                      // Ctrl+@ (NUL): code 0, scan 3
inline constexpr std::uint8_t kCenter = 76, kCtrlCenter = 143;  // keypad 5 without Num Lock
inline constexpr std::uint8_t kCtrlTab = 148;

// Alt with a typing key: the key's own scan code.
inline constexpr std::uint8_t kAltEsc = 1, kAltBackspace = 14, kAltEnter = 28, kAltTab = 165;
inline constexpr std::uint8_t kAltQ = 16;  // Q W E R T Y U I O P are 16..25
inline constexpr std::uint8_t kAltA = 30;  // A S D F G H J K L are 30..38
inline constexpr std::uint8_t kAltZ = 44;  // Z X C V B N M are 44..50
inline constexpr std::uint8_t kAltOpenBracket = 26, kAltCloseBracket = 27, kAltSemicolon = 39, kAltQuote = 40,
                              kAltBackquote = 41, kAltBackslash = 43, kAltComma = 51, kAltPeriod = 52, kAltSlash = 53;
inline constexpr std::uint8_t kAlt1 = 120;  // 1..9, 0 are 120..129
inline constexpr std::uint8_t kAltMinus = 130, kAltEquals = 131;
// A key the PC keyboard gives no code for (Ctrl+Alt with a letter, Alt with
// a character beyond ASCII): an extended key no routine acts on, so each
// sounds the bell for it.
inline constexpr std::uint8_t kNoPcKey = 255;
}  // namespace scan

}  // namespace dv
