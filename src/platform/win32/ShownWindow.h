// What a console window shows of the active screen buffer, and whether that
// is enough for the 80 by 50 grid. Pure, so that it builds and is tested without the
// Windows headers.
#pragma once

namespace dv::win32 {

// The buffer's size and the window on it, as the console reports them
// (the window's edges are inclusive cell positions on the buffer).
struct ShownWindow {
  int bufferColumns = 0, bufferRows = 0;
  int left = 0, top = 0, right = -1, bottom = -1;
};

// At start: the grid is drawn only where every cell of it is in view at once.
// Windows Terminal sizes the buffer to its own window, the classic console
// can show part of a larger buffer behind scroll bars; either way a grid not
// wholly shown hides menu items that can still be chosen.
bool ShowsWholeGrid(const ShownWindow& shown);

}  // namespace dv::win32
