#include "console/ScreenRoutines.h"

namespace dv {

void PrintAt(TextConsole& console, std::string_view text, float column, float row, float foreground, float background) {
  SetPosColor(console, column, row, foreground, background);
  console.PrintText(text);
}

void SetPosColor(TextConsole& console, float column, float row, float foreground, float background) {
  console.MoveCursor(column, row);
  console.SetColor(foreground, background);
}

}  // namespace dv
