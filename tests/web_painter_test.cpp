// The web screen's pixels: the glyphs, the palette, and only the changed
// cells painted again.
#include <gtest/gtest.h>

#include <set>

#include "platform/web/ScreenPainter.h"
#include "support/TestSupport.h"

namespace dv::web {
namespace {

constexpr std::uint8_t kFullBlock = 0xDB, kUpperHalf = 0xDF;

// The colour of pixel (x, y) of a cell, 0-based inside it.
std::uint32_t At(const ScreenPainter& p, int column, int row, int x, int y) {
  return p.PixelAt((column - 1) * kGlyphPixels + x, (row - 1) * kGlyphPixels + y);
}

TEST(WebPainter, PaintsEverythingFirstThenOnlyWhatChanged) {
  ScreenPainter painter;
  CellGrid cells = dvtest::BlankGrid();
  auto first = painter.Paint(cells);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kRows));
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(first[r - 1], (RowSpan{r, 1, kColumns}));
  EXPECT_TRUE(painter.Paint(cells).empty());

  cells[CellIndex(5, 3)] = Cell{'A', 0x1E};
  cells[CellIndex(9, 3)] = Cell{'B', 0x1E};
  cells[CellIndex(80, 50)] = Cell{'C', 0x04};
  EXPECT_EQ(painter.Paint(cells), (std::vector<RowSpan>{{3, 5, 9}, {50, 80, 80}}));

  painter.Forget();
  EXPECT_EQ(painter.Paint(cells).size(), static_cast<std::size_t>(kRows));
}

TEST(WebPainter, DrawsGlyphsInThePcColours) {
  ScreenPainter painter;
  CellGrid cells = dvtest::BlankGrid();
  cells[CellIndex(1, 1)] = Cell{kFullBlock, 0x4E};  // yellow on red
  cells[CellIndex(2, 1)] = Cell{' ', 0x4E};
  cells[CellIndex(3, 1)] = Cell{kUpperHalf, 0x19};  // bright blue on blue
  cells[CellIndex(4, 1)] = Cell{kUpperHalf, 0x99};  // the same, blinking: drawn steady
  cells[CellIndex(6, 1)] = Cell{kUpperHalf, 0x6F};  // white on brown
  cells[CellIndex(7, 1)] = Cell{kFullBlock, 0x08};  // dark grey
  painter.Paint(cells);
  for (int y = 0; y < kGlyphPixels; ++y)
    for (int x = 0; x < kGlyphPixels; ++x) {
      EXPECT_EQ(At(painter, 1, 1, x, y), 0xFFFF55u);
      EXPECT_EQ(At(painter, 2, 1, x, y), 0xAA0000u);
      const std::uint32_t half = y < 4 ? 0x5555FFu : 0x0000AAu;
      EXPECT_EQ(At(painter, 3, 1, x, y), half);
      EXPECT_EQ(At(painter, 4, 1, x, y), half);
      EXPECT_EQ(At(painter, 6, 1, x, y), y < 4 ? 0xFFFFFFu : 0xAA5500u);  // brown, not dark yellow
      EXPECT_EQ(At(painter, 7, 1, x, y), 0x555555u);
    }
  EXPECT_EQ(At(painter, 5, 1, 0, 0), 0x000000u);
}

// A glyph shared by two codes would show two characters alike (as fonts
// that draw the double box lines single do); only the blanks may share.
TEST(WebPainter, EveryCodeHasAGlyphOfItsOwn) {
  std::set<std::array<std::uint8_t, 8>> seen;
  const std::array<std::uint8_t, 8> blank{};
  for (int code = 0; code < 256; ++code) {
    const auto& glyph = GlyphOf(static_cast<std::uint8_t>(code));
    const bool isBlank = code == 0 || code == ' ' || code == 0xFF;
    EXPECT_EQ(glyph == blank, isBlank) << "code " << code;
    if (!isBlank) {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " looks like an earlier one";
    }
  }
}

}  // namespace
}  // namespace dv::web
