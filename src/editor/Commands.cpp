#include "editor/Commands.h"

#include <cstdint>

#include "editor/Layout.h"
#include "editor/MenuSelect.h"
#include "editor/Session.h"
#include "editor/ValueEntry.h"

namespace dv {

static_assert(kMainMenuItems == kMenuEntries);

namespace {

// Both menus share the look; only the place and the item count differ.
void ShowMenu(Session& s, float left, int count) {
  MenuSelect(s, left, kMenuTop, static_cast<float>(count), kMenuWidth, kMenuFrameFg, kMenuFrameBg, kMenuFrameStyle,
             kMenuItemFg, kMenuItemBg, kMenuHighlightFg);
}

// The dialog opens beside the menu with its input on the chosen item's row.
void EditValue(Session& s, int item) {
  const ValueInfo& value = kValueTable[static_cast<std::size_t>(item - 1)];
  const float top = kMenuTop + static_cast<float>(item) - 1;
  auto* enter = value.width == Width::Int16 ? &EnterIntegerValue : &EnterLongValue;
  enter(s, static_cast<float>(value.range.min), static_cast<float>(value.range.max), kDialogLeft, top, kDialogFrameFg,
        kDialogFrameBg, kDialogInputFg, kDialogInputBg, kDialogFrameStyle);
  // The range makes the narrowing to a 16-bit field exact.
  value.field.Set(s.GameValues, s.EnteredValue);
  s.ChangesPending = 1;  // also when the value is the one it was
}

}  // namespace

void RunExitStep(Session& s) {
  s.QuitRequested = 1;
  if (s.ChangesPending != 1) return;
  s.MenuItems.Store(1, kSaveText);
  s.MenuItems.Store(2, kDiscardText);
  ShowMenu(s, kConfirmLeft, 2);
  if (s.MenuChoice == 1) SaveValues(s.GameFile, s.GameValues, s.ChangesPending);
}

void RunMenuCommand(Session& s) {
  // Every pass, since the exit question overwrites entries 1 and 2.
  for (int i = 1; i <= kMainMenuItems; ++i) s.MenuItems.Store(i, kMainMenuTexts[static_cast<std::size_t>(i - 1)]);
  ShowMenu(s, kMenuLeft, kMainMenuItems);

  const int choice = static_cast<int>(s.MenuChoice);
  if (choice == 0) {
    RunExitStep(s);
  } else if (choice < kFirstPresetItem) {
    EditValue(s, choice);
  } else if (choice < kSaveItem) {
    s.GameValues = ValuePresets[static_cast<std::size_t>(choice - kFirstPresetItem)];
    s.ChangesPending = 1;
  } else if (choice == kSaveItem) {
    SaveValues(s.GameFile, s.GameValues, s.ChangesPending);
    s.QuitRequested = 1;
  } else if (choice == kDiscardItem) {
    s.QuitRequested = 1;
  }
}

}  // namespace dv
