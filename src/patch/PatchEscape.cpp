#include "patch/PatchEscape.h"

#include <cstdint>

namespace dv::patch {

namespace {

// The length of the well-formed UTF-8 sequence at s[i], and its code point;
// 0 when the bytes there are not one.
std::size_t Utf8At(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
  if (b >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Characters a terminal shows nothing for, or that reorder or break what
// follows them.
bool Invisible(std::uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp & 0xFFFE) == 0xFFFE;
}

void Hex(std::string& out, unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

// Appends the character at s[i] and returns its length in bytes.
std::size_t Append(std::string& out, std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return 1;
  }
  std::uint32_t cp = 0;
  std::size_t n = c >= 0x80 ? Utf8At(s, i, cp) : 0;
  if (n == 0 || Invisible(cp)) {
    for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) Hex(out, static_cast<unsigned char>(s[i + k]));
    return n == 0 ? 1 : n;
  }
  out.append(s.substr(i, n));
  return n;
}

}  // namespace

std::string Escaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) i += Append(out, s, i);
  return out;
}

std::string Quoted(std::string_view s, std::size_t longest) {
  std::string out = "\"";
  std::size_t i = 0;
  for (std::size_t shown = 0; i < s.size() && shown < longest; ++shown) i += Append(out, s, i);
  if (i < s.size()) out += "...";
  return out + "\"";
}

}  // namespace dv::patch
