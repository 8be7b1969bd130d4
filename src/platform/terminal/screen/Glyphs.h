// How each code page 437 glyph is drawn in the terminal's locale: as its
// Unicode character when the locale can show it, else from the terminal's
// line-drawing set (frames, blocks, shades and a few symbols), else as an
// ASCII stand-in. Every code gets something visible (blank for 0, 32, 255).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace dv {

struct Glyph {
  enum class Kind : std::uint8_t { Unicode, LineDrawing, Ascii };
  Kind kind = Kind::Ascii;
  char32_t unicode = U' ';  // Kind::Unicode
  char acs = 0;             // Kind::LineDrawing: the VT100 line-drawing letter ('q', 'x', 'l', ...)
  char ascii = ' ';         // the stand-in; also what a terminal without line drawing shows
};

// The line-drawing letter for a code, or 0 when the set has no fitting glyph.
char LineDrawingFor(std::uint8_t code);
// The ASCII stand-in for a code (printable, never empty).
char AsciiFor(std::uint8_t code);

// canShow: whether the locale can show one Unicode character in one cell.
Glyph ChooseGlyph(std::uint8_t code, const std::function<bool(char32_t)>& canShow);
std::array<Glyph, 256> ChooseGlyphs(const std::function<bool(char32_t)>& canShow);

// The test for the current LC_CTYPE locale (wcrtomb and wcwidth).
bool LocaleCanShow(char32_t c);

}  // namespace dv
