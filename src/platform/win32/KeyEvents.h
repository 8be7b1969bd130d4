// Console key events turned into keys as the PC keyboard's BIOS gives them:
// a character code, or 0 and a scan code, with the BIOS's own codes for the
// Shift, Ctrl and Alt forms (Ctrl+Left 0/115, Alt+X 0/45). Pure, so that it
// builds and is tested without the Windows headers.
#pragma once

#include <cstdint>
#include <optional>

#include "console/Host.h"

namespace dv::win32 {

// The fields of a console KEY_EVENT_RECORD that decide the key, with the
// Windows values of the virtual keys and control-state flags.
struct KeyEvent {
  bool keyDown = true;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;  // the keyboard's make code
  char16_t unicodeChar = 0;
  std::uint32_t controlState = 0;
};

namespace ctl {
inline constexpr std::uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008,
                               kShift = 0x0010, kNumLock = 0x0020, kScrollLock = 0x0040, kCapsLock = 0x0080,
                               kEnhanced = 0x0100;
}

namespace vk {
inline constexpr std::uint16_t kCancel = 0x03, kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D, kShift = 0x10,
                               kControl = 0x11, kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kEscape = 0x1B,
                               kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                               kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kLWin = 0x5B, kRWin = 0x5C,
                               kApps = 0x5D, kNumpad0 = 0x60, kNumpad9 = 0x69, kF1 = 0x70, kF10 = 0x79, kF11 = 0x7A,
                               kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRMenu = 0xA5,
                               kOemPlus = 0xBB, kOemMinus = 0xBD;
}

// The key an event gives, or nothing: key releases (but the one that ends an
// Alt+keypad code) and lone modifier keys. A character outside code page 437
// gives 0 and scan::kNoPcKey, a key the editor only rings the bell for.
std::optional<Key> KeyFromEvent(const KeyEvent& event);

}  // namespace dv::win32
