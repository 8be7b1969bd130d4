#include "platform/terminal/screen/ColorMap.h"

#include <array>

#include "console/PcPalette.h"

namespace dv {

namespace {

// PC colour order -> ANSI colour order (blue and red swap places, and so on).
constexpr std::array<int, 8> kAnsi{0, 4, 2, 6, 1, 5, 3, 7};
// The xterm 256-colour entries nearest to the PC palette.
constexpr std::array<int, 16> kXterm256{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// Black is sent as 0x000100: direct-colour terminals read values below 8 as
// palette indices.
constexpr int kDirectBlack = 0x000100;

// The colour pairs curses would need for every PC attribute at a depth
// (64 at 8 colours; 128 and the unused pair 0 deeper): a terminal with fewer
// is drawn at the depth below.
int PairsNeeded(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::None: return 0;
    case ColorDepth::Eight: return 64;
    default: return 129;
  }
}

}  // namespace

ColorDepth DepthFor(bool hasColors, int colors, int pairs, bool rgb) {
  if (!hasColors || colors < 8) return ColorDepth::None;
  ColorDepth depth = ColorDepth::Eight;
  if (colors >= 0x1000000 && rgb)
    depth = ColorDepth::Direct;
  else if (colors >= 256)
    depth = ColorDepth::Palette;
  else if (colors >= 16)
    depth = ColorDepth::Sixteen;
  if (depth != ColorDepth::Eight && pairs < PairsNeeded(depth)) depth = ColorDepth::Eight;
  if (depth == ColorDepth::Eight && pairs < PairsNeeded(depth)) depth = ColorDepth::None;
  return depth;
}

int TerminalColor(int pcColor, ColorDepth depth) {
  pcColor &= 15;
  switch (depth) {
    case ColorDepth::Direct:
      return pcColor == 0 ? kDirectBlack : static_cast<int>(kPcPalette[static_cast<std::size_t>(pcColor)]);
    case ColorDepth::Palette: return kXterm256[static_cast<std::size_t>(pcColor)];
    case ColorDepth::Sixteen: return (pcColor & 8) | kAnsi[static_cast<std::size_t>(pcColor & 7)];
    default: return kAnsi[static_cast<std::size_t>(pcColor & 7)];
  }
}

TerminalStyle StyleFor(std::uint8_t attribute, ColorDepth depth) {
  int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  TerminalStyle s;
  s.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColorDepth::None:
      s.bold = (fg & 8) != 0;
      s.reverse = bg != 0;
      return s;
    case ColorDepth::Eight:
      s.fg = TerminalColor(fg, depth);
      s.bg = TerminalColor(bg, depth);
      s.bold = (fg & 8) != 0;
      return s;
    default:
      s.fg = TerminalColor(fg, depth);
      s.bg = TerminalColor(bg, depth);
      return s;
  }
}

}  // namespace dv
