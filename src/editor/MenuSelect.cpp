#include "editor/MenuSelect.h"

#include <string>

#include "console/DrawBox.h"
#include "console/ScanCodes.h"
#include "console/ScreenRoutines.h"
#include "editor/Layout.h"
#include "editor/Session.h"

namespace dv {

namespace {

// Character codes; an ordinary key's text ends in its character.
constexpr unsigned char kEnter = '\r';
constexpr unsigned char kEsc = '\x1b';

}  // namespace

void MenuSelect(Session& s, float left, float top, float count, float width, float frameFg, float frameBg,
                float frameStyle, float itemFg, float itemBg, float highlightFg) {
  TextConsole& console = s.console;
  DrawBox(console, left, top, left + width + 1, top + count + 1, frameStyle, frameFg, frameBg);

  const int items = RoundHalfEven(count);
  const std::size_t shown = static_cast<std::size_t>(RoundHalfEven(width) < 0 ? 0 : RoundHalfEven(width));
  auto item = [&](int i) { return std::string_view(s.MenuItems[i]).substr(0, shown); };
  auto row = [&](int i) { return top + static_cast<float>(i); };

  int current = 1;
  bool finished = false;
  while (!finished) {
    for (int i = 1; i <= items; ++i) PrintAt(console, item(i), left + 1, row(i), itemFg, itemBg);
    PrintAt(console, item(current), left + 1, row(current), highlightFg, itemBg);

    for (bool moved = false; !moved && !finished;) {
      std::string key;
      while ((key = console.PollKey()).empty()) console.WaitForKey();
      switch (static_cast<unsigned char>(key.back())) {
        case scan::kUp:
          if (--current <= 0) current = items;
          moved = true;
          break;
        case scan::kDown:
          if (++current > items) current = 1;
          moved = true;
          break;
        case kEnter:
          s.MenuChoice = static_cast<float>(current);
          finished = true;
          break;
        case kEsc:
          s.MenuChoice = 0;
          finished = true;
          break;
        default: console.Bell(); break;
      }
    }
  }

  PrintAt(console, item(current), left + 1, row(current), highlightFg, itemFg);
  SetPosColor(console, kMenuRestColumn, kMenuRestRow, kMenuRestFg, kMenuRestBg);
}

}  // namespace dv
