#include "patch/PatchEscape.h"

#include <cstdint>

#include "text/Utf8.h"

namespace dv::patch {

namespace {

// The length of the well-formed UTF-8 sequence at s[i], and its code point;
// 0 when the bytes there are not one.
std::size_t Utf8At(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const utf8::Step step = utf8::Decode(s.substr(i));
  if (step.kind != utf8::Step::Kind::Char) return 0;
  cp = step.c;
  return step.length;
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
