#include "editor/Commands.h"

#include "core/Session.h"

namespace dv {

// TODO: the menu; Esc quits for now.
void RunMenuCommand(Session& s) {
  for (;;) {
    std::string key = s.console.PollKey();
    if (key.empty()) {
      s.console.WaitForKey();
      continue;
    }
    if (key == "\x1b") break;
  }
  s.QuitRequested = 1;
}

}  // namespace dv
