/*
 * Decodes the character at the front of a text: the lead byte gives the length, and each further
 * byte is checked before its bits are added.
 */
#include "text/Utf8.h"

#include <cstdint>

namespace dv::utf8 {

Step Decode(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {Step::Kind::Char, 1, lead};
  // C0 and C1 could only begin overlong forms, F5 and up only values above U+10FFFF.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0) return {Step::Kind::Invalid, 1};
  char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return {Step::Kind::Cut, i};
    const std::uint8_t b = byte(i);
    std::uint8_t low = 0x80, high = 0xBF;
    if (i == 1) {  // the second byte rules out overlong forms, surrogates and what lies above U+10FFFF
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // The refused byte is not counted, so it can be read afresh: E2 41 gives Invalid with length
    // 1, leaving 41.
    if (b < low || b > high) return {Step::Kind::Invalid, i};
    c = (c << 6) | (b & 0x3F);
  }
  return {Step::Kind::Char, length, c};
}

}  // namespace dv::utf8
