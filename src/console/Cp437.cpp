#include "console/Cp437.h"

#include "console/ScanCodes.h"

namespace dv {

namespace {

bool IsC1(char32_t c) { return c >= 0x80 && c < 0xA0; }

}  // namespace

std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  if (IsC1(c)) return std::nullopt;
  for (std::size_t code = 0x80; code <= 0xFF; ++code)
    if (kCp437[code] == c) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

std::optional<Key> TypedKey(char32_t c, std::uint8_t scanCode) {
  if (IsC1(c)) return std::nullopt;
  auto code = Cp437FromUnicode(c);
  if (!code) return Key{0, scan::kNoPcKey};
  return Key{*code, scanCode};
}

}  // namespace dv
