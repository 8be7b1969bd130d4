// The editor's command step: the 16-item main menu and what each item does.
#pragma once

#include <array>
#include <string_view>

#include "core/GameValues.h"

namespace dv {

struct Session;

inline constexpr std::array<std::string_view, 16> kMainMenuTexts{
    "INITIAL ARMOR",   "INITIAL HEALTH", "INITIAL BULLETS", "MAXIMUM BULLETS", "ITEM BULLETS",   "MAXIMUM SHELLS",
    "ITEM SHELLS",     "MAXIMUM ROCKETS", "ITEM ROCKETS",   "MAXIMUM CELLS",   "ITEM CELLS",     "DEFAULT VALUES",
    "SUPER VALUES",    "TOUGH VALUES",   "SAVE CHANGES",    "DISCARD CHANGES"};

// Items 12 to 14: "DEFAULT VALUES", "SUPER VALUES", "TOUGH VALUES".
inline constexpr std::array<GameValues, 3> ValuePresets{{
    // armor health bullets | max, item bullets | shells | rockets | cells
    {0, 100, 50, 200, 10, 50, 4, 50, 1, 300, 20},
    {200, 200, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
    {0, 10, 15, 50, 5, 25, 3, 10, 1, 80, 10},
}};

// One pass of the main menu: pick an item and carry it out.
void RunMenuCommand(Session& s);

// Esc in the main menu: ends the run, asking first whether to save when
// anything was changed.
void RunExitStep(Session& s);

}  // namespace dv
