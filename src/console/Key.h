// A key as the PC keyboard gives it; the scan codes are named in ScanCodes.h.
#pragma once

#include <cstdint>

namespace dv {

// An ordinary key has a non-zero character code; an extended key has
// character code 0 and its scan code.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

}  // namespace dv
