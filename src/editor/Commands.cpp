#include "editor/Commands.h"

#include <cstdint>

#include "core/Session.h"
#include "editor/MenuSelect.h"
#include "editor/ValueEntry.h"

namespace dv {

namespace {

constexpr float kMenuLeft = 1;
constexpr float kMenuTop = 14;
constexpr float kDialogLeft = 18;

constexpr int kLastEditItem = 11;
constexpr int kFirstPresetItem = 12;
constexpr int kLastPresetItem = 14;
constexpr int kSaveItem = 15;
constexpr int kDiscardItem = 16;

// Edit items 1 to 11, in menu order. Items 1 and 2 are the 16-bit fields.
constexpr std::int16_t GameValues::*kEdit16[] = {&GameValues::InitialArmor, &GameValues::InitialHealth};
constexpr std::int32_t GameValues::*kEdit32[] = {
    &GameValues::InitialBullets, &GameValues::MaxBullets, &GameValues::ItemBullets,
    &GameValues::MaxShells,      &GameValues::ItemShells, &GameValues::MaxRockets,
    &GameValues::ItemRockets,    &GameValues::MaxCells,   &GameValues::ItemCells};

void EditValue(Session& s, int item) {
  const float top = kMenuTop + static_cast<float>(item) - 1;
  if (item <= 2) {
    EnterIntegerValue(s, 0, 200, kDialogLeft, top, 1, 0, 15, 0, 3);
    // The range 0 to 200 makes the low 16 bits exact.
    s.GameValues.*kEdit16[item - 1] = static_cast<std::int16_t>(s.EnteredValue);
  } else {
    EnterLongValue(s, 0, 1000000, kDialogLeft, top, 1, 0, 15, 0, 3);
    s.GameValues.*kEdit32[item - 3] = s.EnteredValue;
  }
  s.ChangesPending = 1;  // also when the value is the one it was
}

}  // namespace

void RunExitStep(Session& s) {
  s.QuitRequested = 1;
  if (s.ChangesPending != 1) return;
  s.MenuItems.Store(1, "SAVE CHANGES");
  s.MenuItems.Store(2, "DISCARD CHANGES");
  MenuSelect(s, kMenuLeft + 17, kMenuTop, 2, 15, 1, 0, 3, 4, 0, 15);
  if (s.MenuChoice == 1) SaveValues(s.GameFile, s.GameValues, s.ChangesPending);
}

void RunMenuCommand(Session& s) {
  // Every pass, since the exit question overwrites entries 1 and 2.
  for (int i = 1; i <= kMenuEntries; ++i) s.MenuItems.Store(i, kMainMenuTexts[static_cast<std::size_t>(i - 1)]);
  MenuSelect(s, kMenuLeft, kMenuTop, 16, 15, 1, 0, 3, 4, 0, 15);

  const int choice = static_cast<int>(s.MenuChoice);
  if (choice == 0) {
    RunExitStep(s);
  } else if (choice <= kLastEditItem) {
    EditValue(s, choice);
  } else if (choice <= kLastPresetItem) {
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
