// The 80 by 50 text console: cells, cursor, colours, keys and bell.
// Positions are 1-based, column before row. Rows 1 to 49 form the text area
// that scrolls; row 50 never scrolls and is reached only by placing the cursor
// on it. Column 81 is the pending-wrap state after a write into column 80.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/Host.h"

namespace dv {

inline constexpr int kTextRows = 49;

struct CellPlace {
  int column;
  int row;
  bool operator==(const CellPlace&) const = default;
};

class TextConsole {
 public:
  explicit TextConsole(Host& host);

  // Operations; places and colours are range-checked (the console error,
  // "Illegal function call", for a bad one).
  void SetScreenSize(int columns, int rows);
  void ClearScreen();
  void MoveCursor(int column, int row);
  void SetColor(int foreground, int background);
  void PrintText(std::string_view text, bool lineEnd = false);
  // Writes into the cells at the cursor without the fit rule.
  void PrintRaw(std::string_view text);
  void LineEnd();
  // The key the host has waiting, taken out; never waits.
  std::optional<Key> PollKey();
  void Bell();
  void RestoreScreen();

  // Polls until a key comes. Between the polls it brings the host up to date
  // and blocks there, so that the loop does not spin.
  Key ReadKey();
  void DiscardTypeahead();

  // For the line editor, which notes the cells of its line as the echo
  // reaches them and places the cursor on them again.
  // Where the next character goes. A pending wrap is taken first, so that
  // the cursor can be shown there: column 1 of the next row, after a scroll
  // from row 49 or 50.
  CellPlace ToNextCell();
  // The cursor as a write into that cell leaves it: right of it, or in
  // pending wrap after column 80. Range-checked like MoveCursor.
  void MoveCursorAfter(int column, int row);
  // How often the text area has scrolled so far.
  std::uint64_t ScrollCount() const { return scrolls_; }
  // Where a cell that stood on `row` stands after `scrolls` more scrolls:
  // the text area moves up, row 50 stays (0 or less: scrolled away).
  static int RowAfterScrolls(int row, std::uint64_t scrolls);

  // The cursor is hidden except while the line editor waits for typing.
  void ShowCursor(CursorShape shape);
  void HideCursor();

  const Cell& CellAt(int column, int row) const { return cells_[CellIndex(column, row)]; }
  const CellGrid& Cells() const { return cells_; }
  int CursorColumn() const { return column_; }  // 81 in pending wrap
  int CursorRow() const { return row_; }
  std::uint8_t Attribute() const { return attr_; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  void PutChar(std::uint8_t ch);
  void ScrollTextArea();
  void NextRow();
  CursorView View() const;

  Host& host_;
  CellGrid cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  std::uint64_t scrolls_ = 0;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace dv
