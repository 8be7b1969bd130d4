#include "console/EditLine.h"

#include "core/Failure.h"

namespace dv {

// TODO: the whole key table; this takes plain characters up to Enter.
std::string EditLine(TextConsole& console) {
  std::string line;
  for (;;) {
    std::string key = console.PollKey();
    if (key.empty()) {
      console.ShowCursor(CursorShape::Underline);
      console.WaitForKey();
      continue;
    }
    console.HideCursor();
    if (key == "\r") {
      console.LineEnd();
      return line;
    }
    if (key == "\x03") throw BreakStop{};
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && line.size() < kMaxLineLength) {
      line += key;
      console.PrintRaw(key);
    }
  }
}

}  // namespace dv
