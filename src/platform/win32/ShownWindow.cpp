/*
 * Window edges are inclusive and count from 0, so 80 columns need right >= 79.
 */
#include "platform/win32/ShownWindow.h"

#include "console/Cell.h"

namespace dv::win32 {

bool ShowsWholeGrid(const ShownWindow& w) {
  return w.bufferColumns >= kColumns && w.bufferRows >= kRows && w.left == 0 && w.top == 0 && w.right >= kColumns - 1 &&
         w.bottom >= kRows - 1;
}

}  // namespace dv::win32
