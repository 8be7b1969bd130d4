// Whether the console's window shows the whole 80 by 50 grid once the
// program's buffer is active; built and run on Linux and, cross-built,
// under wine.
#include <gtest/gtest.h>

#include "platform/win32/ShownWindow.h"

namespace dv::win32 {
namespace {

TEST(Win32ShownWindow, RunsOnlyWhereEveryCellOfTheGridIsInView) {
  const struct {
    const char* what;
    ShownWindow shown;
    bool run;
  } cases[] = {
      {"80x50 shown", {80, 50, 0, 0, 79, 49}, true},
      {"a larger window on a larger buffer", {132, 60, 0, 0, 131, 59}, true},
      {"120x30 shown on a longer buffer, as the classic console does", {120, 9001, 0, 0, 119, 29}, false},
      {"120x30 shown, the buffer sized to it, as Windows Terminal does", {120, 30, 0, 0, 119, 29}, false},
      {"buffer 80x50 behind an 80x25 window", {80, 50, 0, 0, 79, 24}, false},
      {"buffer 80x50 behind a 60x50 window", {80, 50, 0, 0, 59, 49}, false},
      {"79 columns", {79, 50, 0, 0, 78, 49}, false},
      {"49 rows", {80, 49, 0, 0, 79, 48}, false},
      {"a window large enough but scrolled down", {80, 300, 0, 10, 79, 59}, false},
      {"a window large enough but scrolled right", {160, 50, 5, 0, 84, 49}, false},
      {"nothing known", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowsWholeGrid(c.shown), c.run) << c.what;
}

}  // namespace
}  // namespace dv::win32
