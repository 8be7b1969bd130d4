/*
 * Both routines leave the console changed: later output continues from that cursor and colour, and
 * a bad position throws before the colour changes.
 */
#include "console/ScreenRoutines.h"

namespace dv {

void PrintAt(TextConsole& console, std::string_view text, int column, int row, int foreground, int background) {
  SetPosColor(console, column, row, foreground, background);
  console.PrintText(text);
}

void SetPosColor(TextConsole& console, int column, int row, int foreground, int background) {
  console.MoveCursor(column, row);
  console.SetColor(foreground, background);
}

}  // namespace dv
