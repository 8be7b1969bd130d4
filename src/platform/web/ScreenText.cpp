/*
 * Turns the cell grid into lines of words, reading each row left to right and marking runs of
 * bright white text. Frames and blanks both become spaces, but only a frame ends a run.
 */
#include "platform/web/ScreenText.h"

#include "console/Cp437.h"

namespace dv::web {

namespace {

constexpr std::uint8_t kBrightWhite = 0x0F;

// Shades, box lines and blocks draw the frames, not words.
bool IsFrame(std::uint8_t ch) { return ch >= 0xB0 && ch <= 0xDF; }
bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == ' ' || ch == 0xFF; }

// Drops a space at the start of a line or after another space.
void Collapse(std::string& line, const std::string& piece) {
  for (char c : piece) {
    if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
    line.push_back(c);
  }
}

}  // namespace

std::string ScreenText(const CellGrid& cells) {
  std::string text;
  for (int r = 1; r <= kRows; ++r) {
    std::string line;
    bool bright = false;
    auto endBright = [&] {
      if (!bright) return;
      // Bright "Save", a blank, then dim "Quit" gives "Save (highlighted) Quit": the pending space
      // goes before the marker brings its own.
      if (!line.empty() && line.back() == ' ') line.pop_back();
      line += " (highlighted) ";
      bright = false;
    };
    for (int c = 1; c <= kColumns; ++c) {
      const Cell cell = cells[static_cast<std::size_t>(CellIndex(c, r))];
      if (IsFrame(cell.ch)) {
        endBright();
        Collapse(line, " ");
      } else if (IsBlank(cell.ch)) {
        Collapse(line, " ");
      } else {
        // The low four bits are the foreground, so the background does not matter.
        const bool lit = (cell.attr & 0x0F) == kBrightWhite;
        if (lit != bright) endBright();
        bright = lit;
        Collapse(line, Cp437ToUtf8(cell.ch));
      }
    }
    // A run may reach the last column.
    endBright();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace dv::web
