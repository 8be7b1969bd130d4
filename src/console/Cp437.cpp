/*
 * Turns code page 437 characters into UTF-8 and Unicode characters into PC keys, with kCp437 read
 * forwards for one and searched backwards for the other.
 */
#include "console/Cp437.h"

#include "console/ScanCodes.h"

namespace dv {

std::string Cp437ToUtf8(std::uint8_t code) {
  char32_t c = code == 0xFF ? U' ' : kCp437[code];
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Three bytes, e.g. code 196 is U+2500 and becomes E2 94 80.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

namespace {

bool IsC1(char32_t c) { return c >= 0x80 && c < 0xA0; }

}  // namespace

std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  if (IsC1(c)) return std::nullopt;
  // Codes below 0x80 were returned unchanged above, so only the upper half is searched.
  for (std::size_t code = 0x80; code <= 0xFF; ++code)
    if (kCp437[code] == c) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

std::optional<Key> TypedKey(char32_t c, std::uint8_t scanCode) {
  // Tested here too, because a C1 control must give no key, while other characters without a code
  // still give a kNoPcKey key.
  if (IsC1(c)) return std::nullopt;
  auto code = Cp437FromUnicode(c);
  if (!code) return Key{0, scan::kNoPcKey};
  return Key{*code, scanCode};
}

}  // namespace dv
