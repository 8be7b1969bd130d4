// The 80 by 50 cells as VGA text mode shows them: 640 by 400 pixels, 8 by 8
// glyphs of code page 437, the PC palette. Keeps the picture in memory (RGBA,
// the layout of a canvas ImageData) and repaints only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/Cell.h"

namespace dv::web {

inline constexpr int kGlyphPixels = 8;
inline constexpr int kScreenWidth = kColumns * kGlyphPixels;  // 640
inline constexpr int kScreenHeight = kRows * kGlyphPixels;    // 400

// The glyph of a code: 8 rows, top first, bit 7 the leftmost pixel.
const std::array<std::uint8_t, 8>& GlyphOf(std::uint8_t code);

// Cells repainted on one row, columns first to last (1-based).
struct RowSpan {
  int row;
  int firstColumn;
  int lastColumn;
  bool operator==(const RowSpan&) const = default;
};

class ScreenPainter {
 public:
  ScreenPainter();

  // Repaints the cells that differ from those painted last (all of them the
  // first time, and after Forget) and says where.
  std::vector<RowSpan> Paint(const CellGrid& cells);
  // The picture no longer shows what was painted (the screen was cleared).
  void Forget() { known_ = false; }

  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // One pixel as 0xRRGGBB.
  std::uint32_t PixelAt(int x, int y) const;

 private:
  void PaintCell(int column, int row, Cell cell);

  std::vector<std::uint8_t> pixels_;
  CellGrid painted_{};
  bool known_ = false;
};

}  // namespace dv::web
