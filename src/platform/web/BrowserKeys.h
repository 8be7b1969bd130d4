// Browser key events turned into keys as the PC keyboard's BIOS gives them:
// a character code, or 0 and a scan code, with the BIOS's own codes for the
// Shift, Ctrl and Alt forms. Pure, so that it is tested natively and, built
// into the page, in the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/Key.h"

namespace dv::web {

// The fields of a KeyboardEvent that decide the key.
struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "a", "A", "Enter", "ArrowUp", "Cancel"...
  std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "Digit1", "Pause"...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

// The modifier bits the page passes for a BrowserKey.
namespace mod {
inline constexpr int kCtrl = 1, kAlt = 2, kShift = 4, kMeta = 8;
}

// The key an event gives, or nothing: lone modifiers, dead keys and IME
// composition, the system key's shortcuts, and characters outside code page
// 437. Ctrl+Pause (the browser's "Cancel") is the break key, 0 and 0.
std::optional<Key> KeyFromBrowser(const BrowserKey& event);

// Keys left to the browser though they would give a key: the paste
// shortcuts, so that the paste arrives as typed text.
bool LeftToBrowser(const BrowserKey& event);

}  // namespace dv::web
