/*
 * Draws a framed list, then alternates between repainting the items and reading keys until a
 * choice ends the loop. Items are numbered from 1, which leaves 0 free for Esc and -1 for a menu
 * still open. On return the current item stays marked, and position and colours are set to the
 * menu's rest values.
 */
#include "editor/MenuSelect.h"

#include <string>
#include <vector>

#include "console/DrawBox.h"
#include "console/ScanCodes.h"
#include "console/ScreenRoutines.h"
#include "editor/Layout.h"

namespace dv {

namespace {

constexpr unsigned char kEnter = '\r';
constexpr unsigned char kEsc = '\x1b';

}  // namespace

int MenuSelect(TextConsole& console, std::span<const std::string_view> items, const MenuLook& look) {
  const int count = static_cast<int>(items.size());
  DrawBox(console, look.left, look.top, look.left + look.width + 1, look.top + count + 1, look.frameStyle, look.frameFg,
          look.frameBg);

  std::vector<std::string> shown;
  for (std::string_view item : items) {
    std::string text(item.substr(0, static_cast<std::size_t>(look.width)));
    text.resize(static_cast<std::size_t>(look.width), ' ');
    shown.push_back(std::move(text));
  }
  auto show = [&](int i, int fg, int bg) { PrintAt(console, shown[i - 1], look.left + 1, look.top + i, fg, bg); };

  int current = 1;
  int choice = -1;
  while (choice < 0) {
    for (int i = 1; i <= count; ++i) show(i, look.itemFg, look.itemBg);
    show(current, look.highlightFg, look.itemBg);

    // Keys that change nothing stay in this inner loop, so the list is repainted only after a
    // move.
    for (bool moved = false; !moved && choice < 0;) {
      switch (console.ReadKey().LastCode()) {
        case scan::kUp:
          // The bar wraps: with 3 items, Up on item 1 gives 0 and so 3, Down on item 3 gives 4 and
          // so 1.
          if (--current <= 0) current = count;
          moved = true;
          break;
        case scan::kDown:
          if (++current > count) current = 1;
          moved = true;
          break;
        case kEnter: choice = current; break;
        case kEsc: choice = 0; break;
        default: console.Bell(); break;
      }
    }
  }

  // The item left marked for what follows (the dialog it opens, the question
  // after Esc): a bar in the items' own colour, the highlight's text on it.
  show(current, look.highlightFg, look.itemFg);
  SetPosColor(console, kMenuRestColumn, kMenuRestRow, kMenuRestFg, kMenuRestBg);
  return choice;
}

}  // namespace dv
