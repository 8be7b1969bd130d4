/*
 * Text goes into an in-memory grid of cells, which is presented to the host when ReadKey finds no
 * key waiting and once more in RestoreScreen. PrintText applies the fit rule and hands over to
 * PrintRaw, then PutChar, which takes a pending wrap before it stores a cell. PutChar, ToNextCell
 * and LineEnd all change rows through NextRow, so scrolling happens in one place.
 */
#include "console/TextConsole.h"

#include "console/ConsoleError.h"

namespace dv {

namespace {

// Positions and colour numbers, each within its bounds (never below 0 or
// above 255).
int ConsoleNumber(int n, int low, int high) {
  if (n < low || n > high) throw ConsoleError();
  return n;
}

}  // namespace

TextConsole::TextConsole(Host& host) : host_(host) { cells_.fill(Cell{' ', 0x07}); }

void TextConsole::SetScreenSize(int columns, int rows) {
  if (columns != kColumns || rows != kRows) throw ConsoleError();
  // With the screen already open, cells and cursor stay as they are.
  if (host_.ScreenOpen()) return;
  if (!host_.OpenScreen()) throw ConsoleError();
  cells_.fill(Cell{' ', 0x07});
  column_ = 1;
  row_ = 1;
  cursorVisible_ = false;
}

void TextConsole::ClearScreen() {
  cells_.fill(Cell{' ', attr_});
  column_ = 1;
  row_ = 1;
}

void TextConsole::MoveCursor(int column, int row) {
  // Both numbers are checked before either is stored, so a bad row leaves the old column too.
  int c = ConsoleNumber(column, 1, kColumns);
  int r = ConsoleNumber(row, 1, kRows);
  column_ = c;
  row_ = r;
}

void TextConsole::SetColor(int foreground, int background) {
  int fg = ConsoleNumber(foreground, 0, 31);
  int bg = ConsoleNumber(background, 0, 15);
  // Foreground 16 to 31 sets the top bit, and the background keeps three bits, so 9 gives the same
  // as 1. Foreground 20 on background 1 becomes 0x94.
  attr_ = static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (fg >= 16 ? 0x80 : 0));
}

void TextConsole::ScrollTextArea() {
  // Top to bottom, so that each row is copied up before it is overwritten.
  for (int r = 1; r < kTextRows; ++r)
    for (int c = 1; c <= kColumns; ++c) cells_[CellIndex(c, r)] = cells_[CellIndex(c, r + 1)];
  for (int c = 1; c <= kColumns; ++c) cells_[CellIndex(c, kTextRows)] = Cell{' ', attr_};
  ++scrolls_;
}

int TextConsole::RowAfterScrolls(int row, std::uint64_t scrolls) {
  if (row > kTextRows) return row;
  // Comparing first keeps a huge count from being narrowed to int. Row 3 is at 1 after two scrolls
  // and 0 after three.
  return scrolls >= static_cast<std::uint64_t>(row) ? 0 : row - static_cast<int>(scrolls);
}

void TextConsole::NextRow() {
  column_ = 1;
  // Row 50 counts here too: leaving it scrolls the text area and lands on row 49.
  if (row_ >= kTextRows) {
    ScrollTextArea();
    row_ = kTextRows;
  } else {
    ++row_;
  }
}

void TextConsole::PutChar(std::uint8_t ch) {
  if (column_ > kColumns) NextRow();
  cells_[CellIndex(column_, row_)] = Cell{ch, attr_};
  ++column_;
}

CellPlace TextConsole::ToNextCell() {
  if (column_ > kColumns) NextRow();
  return {column_, row_};
}

void TextConsole::MoveCursorAfter(int column, int row) {
  MoveCursor(column, row);
  ++column_;
}

void TextConsole::PrintRaw(std::string_view text) {
  for (char ch : text) PutChar(static_cast<std::uint8_t>(ch));
}

void TextConsole::PrintText(std::string_view text, bool lineEnd) {
  const int room = column_ > kColumns ? 0 : kColumns + 1 - column_;
  // At column 75 the room is 6, so seven characters start on the next row. At column 1 a new row
  // would gain nothing, and longer text just wraps.
  if (static_cast<int>(text.size()) > room && column_ != 1) LineEnd();
  PrintRaw(text);
  if (lineEnd) LineEnd();
}

void TextConsole::LineEnd() { NextRow(); }

std::optional<Key> TextConsole::PollKey() { return host_.TakeKey(); }

void TextConsole::DiscardTypeahead() { host_.DiscardTypeahead(); }

Key TextConsole::ReadKey() {
  for (;;) {
    if (std::optional<Key> key = host_.TakeKey()) return *key;
    // Presented before blocking, so the user sees everything written so far; keys already waiting
    // are taken without a redraw.
    host_.Present(cells_, View());
    host_.WaitForKey();
  }
}

void TextConsole::Bell() { host_.Bell(); }

void TextConsole::ShowCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void TextConsole::HideCursor() { cursorVisible_ = false; }

CursorView TextConsole::View() const {
  // A pending wrap is shown on column 80, since the grid has no column 81.
  return CursorView{column_ > kColumns ? kColumns : column_, row_, cursorVisible_, cursorShape_};
}

void TextConsole::RestoreScreen() {
  if (host_.ScreenOpen()) host_.Present(cells_, View());
  host_.RestoreScreen();
}

}  // namespace dv
