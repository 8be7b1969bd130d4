/*
 * Draws character cells into an RGBA picture in memory, redrawing as little as it can. Paint
 * compares the grid with painted_, its copy of what the picture holds, and has PaintCell redraw
 * the cells that differ. It returns one span per changed row, which tells the caller what part of
 * the picture to show again. While known_ is false the copy counts for nothing and the whole grid
 * is drawn.
 */
#include "platform/web/ScreenPainter.h"

#include "console/PcPalette.h"

namespace dv::web {

namespace {

// Made at build time from the console font (tools/psf_cp437_font.py).
constexpr std::array<std::array<std::uint8_t, 8>, 256> kFont{{
#include "web/Font8x8.inc"
}};

}  // namespace

const std::array<std::uint8_t, 8>& GlyphOf(std::uint8_t code) { return kFont[code]; }

ScreenPainter::ScreenPainter() : pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4, 0) {
  // Alpha is set here once: PaintCell writes only red, green and blue, so the picture stays
  // opaque.
  for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

std::uint32_t ScreenPainter::PixelAt(int x, int y) const {
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)) * 4];
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Bit 7 (blink) is drawn steady: VGA would blink the foreground, but no screen
// of the editor sets it, so nothing here runs a timer for it.
void ScreenPainter::PaintCell(int column, int row, Cell cell) {
  const std::uint32_t fg = kPcPalette[cell.attr & 0x0F];
  const std::uint32_t bg = kPcPalette[(cell.attr >> 4) & 0x07];
  const auto& glyph = kFont[cell.ch];
  for (int y = 0; y < kGlyphPixels; ++y) {
    // Byte offset of the glyph row's left pixel: column 2, row 2, y 0 gives (8 * 640 + 8) * 4 =
    // 20512.
    std::size_t at = (static_cast<std::size_t>((row - 1) * kGlyphPixels + y) * kScreenWidth +
                      static_cast<std::size_t>((column - 1) * kGlyphPixels)) *
                     4;
    for (int x = 0; x < kGlyphPixels; ++x, at += 4) {
      const std::uint32_t rgb = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) ? fg : bg;
      pixels_[at] = static_cast<std::uint8_t>(rgb >> 16);
      pixels_[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
      pixels_[at + 2] = static_cast<std::uint8_t>(rgb);
    }
  }
}

std::vector<RowSpan> ScreenPainter::Paint(const CellGrid& cells) {
  std::vector<RowSpan> spans;
  for (int r = 1; r <= kRows; ++r) {
    RowSpan span{r, 0, 0};
    for (int c = 1; c <= kColumns; ++c) {
      const Cell cell = cells[static_cast<std::size_t>(CellIndex(c, r))];
      auto& painted = painted_[static_cast<std::size_t>(CellIndex(c, r))];
      if (known_ && cell == painted) continue;
      PaintCell(c, r, cell);
      painted = cell;
      // Columns start at 1, so 0 can mean no change yet. Changes in columns 3 and 7 give one span
      // 3 to 7, unchanged cells between included.
      if (span.firstColumn == 0) span.firstColumn = c;
      span.lastColumn = c;
    }
    if (span.firstColumn != 0) spans.push_back(span);
  }
  known_ = true;
  return spans;
}

}  // namespace dv::web
