// A key as the PC keyboard gives it; the scan codes are named in ScanCodes.h.
#pragma once

#include <cstdint>

namespace dv {

// An ordinary key has a non-zero character code; an extended key has
// character code 0 and its scan code.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  // What the menu decides on, the key text's last code (the scan code of an extended key): capital H and P move the
  // bar like Up and Down, and any key ending in 13 or 27 acts as Enter or Esc.
  constexpr std::uint8_t LastCode() const { return ch != 0 ? ch : scan; }
  bool operator==(const Key&) const = default;
};

}  // namespace dv
