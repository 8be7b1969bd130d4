#include "editor/ValuePanel.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "console/DrawBox.h"
#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "core/Session.h"

namespace dv {

namespace {

// Panel order, which is not the file's order (see ValueLocations).
struct PanelRow {
  std::string_view label;  // name in 15, colon, 10 blanks
  std::int16_t GameValues::*field16;
  std::int32_t GameValues::*field32;
};

constexpr std::array<PanelRow, 11> kPanelRows{{
    {"INITIAL ARMOR  :          ", &GameValues::InitialArmor, nullptr},
    {"INITIAL HEALTH :          ", &GameValues::InitialHealth, nullptr},
    {"INITIAL BULLETS:          ", nullptr, &GameValues::InitialBullets},
    {"MAX BULLETS    :          ", nullptr, &GameValues::MaxBullets},
    {"ITEM BULLETS   :          ", nullptr, &GameValues::ItemBullets},
    {"MAX SHELLS     :          ", nullptr, &GameValues::MaxShells},
    {"ITEM SHELLS    :          ", nullptr, &GameValues::ItemShells},
    {"MAX ROCKETS    :          ", nullptr, &GameValues::MaxRockets},
    {"ITEM ROCKETS   :          ", nullptr, &GameValues::ItemRockets},
    {"MAX CELLS      :          ", nullptr, &GameValues::MaxCells},
    {"ITEM CELLS     :          ", nullptr, &GameValues::ItemCells},
}};

constexpr float kOriginColumn = 1;
constexpr float kOriginRow = 1;

}  // namespace

void ShowValues(Session& s) {
  TextConsole& console = s.console;
  // A black box over the whole screen wipes whatever the last pass left.
  DrawBox(console, 1, 1, 80, 50, 3, 0, 0);
  DrawBox(console, kOriginColumn, kOriginRow, kOriginColumn + 41, kOriginRow + 12, 3, 1, 0);

  for (std::size_t k = 1; k <= kPanelRows.size(); ++k)
    PrintAt(console, kPanelRows[k - 1].label, kOriginColumn + 1, kOriginRow + static_cast<float>(k), 1, 0);

  for (std::size_t k = 1; k <= kPanelRows.size(); ++k) {
    const PanelRow& row = kPanelRows[k - 1];
    SetPosColor(console, kOriginColumn + 18, kOriginRow + static_cast<float>(k), 4, 0);
    if (row.field16 != nullptr)
      PrintNumber(console, s.GameValues.*row.field16, true);
    else
      PrintNumber(console, s.GameValues.*row.field32, true);
  }
}

}  // namespace dv
