// The console's screen: 80 by 50 cells and the cursor as the display shows it.
// Positions are 1-based, column before row.
#pragma once

#include <array>
#include <cstdint>

namespace dv {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 50;

// One screen cell: a code page 437 character and a PC text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<Cell, kColumns * kRows>;

inline constexpr int CellIndex(int column, int row) { return (row - 1) * kColumns + (column - 1); }

enum class CursorShape : std::uint8_t { Underline, HalfBlock };

struct CursorView {
  int column = 1;  // 1..80 (a pending wrap is shown in column 80)
  int row = 1;
  bool visible = false;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const CursorView&) const = default;
};

}  // namespace dv
