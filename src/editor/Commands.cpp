#include "editor/Commands.h"

#include "editor/Layout.h"
#include "editor/MenuSelect.h"
#include "editor/Session.h"
#include "editor/ValueEntry.h"

namespace dv {

namespace {

// Both menus share the look; only the place differs.
constexpr MenuLook MenuAt(int left) {
  return {.left = left,
          .top = kMenuTop,
          .width = kMenuWidth,
          .frameFg = kMenuFrameFg,
          .frameBg = kMenuFrameBg,
          .frameStyle = kMenuFrameStyle,
          .itemFg = kMenuItemFg,
          .itemBg = kMenuItemBg,
          .highlightFg = kMenuHighlightFg};
}

// The dialog opens beside the menu with its input on the chosen item's row.
void EditValue(Session& s, int item) {
  const ValueInfo& value = kValueTable[static_cast<std::size_t>(item - 1)];
  s.values[value.id] = EnterValue(s.console, value, kMenuTop + item);
  s.changesPending = true;  // also when the value is the one it was
}

}  // namespace

void RunExitStep(Session& s) {
  if (!s.changesPending) return;
  if (MenuSelect(s.console, kExitTexts, MenuAt(kConfirmLeft)) == 1) SaveValues(s.file, s.values);
}

NextStep RunMenuCommand(Session& s) {
  const int choice = MenuSelect(s.console, kMainMenuTexts, MenuAt(kMenuLeft));
  if (choice == 0) {
    RunExitStep(s);
    return NextStep::Quit;
  }
  if (choice < kFirstPresetItem) {
    EditValue(s, choice);
  } else if (choice < kSaveItem) {
    s.values = kValuePresets[static_cast<std::size_t>(choice - kFirstPresetItem)];
    s.changesPending = true;
  } else if (choice == kSaveItem) {
    SaveValues(s.file, s.values);
    return NextStep::Quit;
  } else if (choice == kDiscardItem) {
    return NextStep::Quit;
  }
  return NextStep::Continue;
}

}  // namespace dv
