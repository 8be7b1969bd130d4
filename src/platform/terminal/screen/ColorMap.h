// The 16 PC text colours on a terminal, by how many colours it has.
#pragma once

#include <cstdint>

namespace dv {

enum class ColorDepth : std::uint8_t {
  None,     // no colour: bright as bold, a coloured background as reverse video
  Eight,    // ANSI 0-7; bright foregrounds as bold
  Sixteen,  // ANSI 0-15 in PC order
  Palette,  // 256 colours: the nearest fixed xterm palette entries
  Direct,   // 24-bit colour (terminfo RGB): the exact PC colours
};

// Picks the depth for a terminal: its colour count, whether terminfo says
// it takes direct RGB colour, and how many colour pairs it has.
ColorDepth DepthFor(bool hasColors, int colors, int pairs, bool rgb);

// The terminal colour number for PC colour 0-15 (for Eight, only 0-7 count).
int TerminalColor(int pcColor, ColorDepth depth);

// One PC attribute on the terminal: its colours and the attributes added
// to show it (bold, reverse, blink).
struct TerminalStyle {
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
};

TerminalStyle StyleFor(std::uint8_t attribute, ColorDepth depth);

}  // namespace dv
