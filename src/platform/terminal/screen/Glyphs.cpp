#include "platform/terminal/screen/Glyphs.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "console/Cp437.h"

namespace dv {

namespace {

// ASCII stand-ins, 16 codes a line, for codes 0-31 and 128-255 (32-127 are themselves, 127 a caret).
constexpr std::string_view kLowAscii = " oo****.#o#MFdd*><|!PS_|^v><L-^v";
// clang-format off
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"  // 80-8F
    "EaAooouuyOUcLYPf"  // 90-9F
    "aiounNao?--?" "?!<>"  // A0-AF
    "###|++++++|+++++"  // B0-BF
    "++++-++++++++-++"  // C0-CF
    "+++++++++++#####"  // D0-DF
    "aBGpSsutFOOd8fen"  // E0-EF
    "=+><()/~o..vn2# ";  // F0-FF
// clang-format on
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128);

}  // namespace

char LineDrawingFor(std::uint8_t code) {
  // clang-format off
  switch (code) {
    case 0xB0: case 0xB1: case 0xB2: return 'a';                      // shades
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return '0';  // blocks
    case 0xB3: case 0xBA: return 'x';                                 // vertical lines
    case 0xC4: case 0xCD: return 'q';                                 // horizontal lines
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';           // upper left
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';           // upper right
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';           // lower left
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';           // lower right
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';           // tee pointing right
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';           // tee pointing left
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';           // tee pointing up
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';           // tee pointing down
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';           // crossings
    case 0x04: return '`';                                            // diamond
    case 0xF8: return 'f';                                            // degree
    case 0xF1: return 'g';                                            // plus/minus
    case 0xF3: return 'y';                                            // less or equal
    case 0xF2: return 'z';                                            // greater or equal
    case 0xE3: return '{';                                            // pi
    case 0x9C: return '}';                                            // pound
    case 0xF9: case 0xFA: case 0x07: return '~';                      // bullets
    case 0x18: case 0x1E: return '-';                                 // up arrow
    case 0x19: case 0x1F: return '.';                                 // down arrow
    case 0x1A: case 0x10: return '+';                                 // right arrow
    case 0x1B: case 0x11: return ',';                                 // left arrow
    default: return 0;
  }
  // clang-format on
}

char AsciiFor(std::uint8_t code) {
  if (code < 32) return kLowAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return '^';
  return kHighAscii[code - 128];
}

Glyph ChooseGlyph(std::uint8_t code, const std::function<bool(char32_t)>& canShow) {
  Glyph g;
  g.ascii = AsciiFor(code);
  char32_t u = code == 0xFF ? U' ' : kCp437[code];
  if (u < 0x80 || canShow(u)) {
    g.kind = Glyph::Kind::Unicode;
    g.unicode = u;
  } else if (char acs = LineDrawingFor(code)) {
    g.kind = Glyph::Kind::LineDrawing;
    g.acs = acs;
  }
  return g;
}

std::array<Glyph, 256> ChooseGlyphs(const std::function<bool(char32_t)>& canShow) {
  std::array<Glyph, 256> out{};
  for (int c = 0; c < 256; ++c) out[static_cast<std::size_t>(c)] = ChooseGlyph(static_cast<std::uint8_t>(c), canShow);
  return out;
}

bool LocaleCanShow(char32_t c) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  auto w = static_cast<wchar_t>(c);
  if (std::wcrtomb(buffer, w, &state) == static_cast<std::size_t>(-1)) return false;
  return ::wcwidth(w) == 1;
}

}  // namespace dv
