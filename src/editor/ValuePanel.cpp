#include "editor/ValuePanel.h"

#include <cstdint>

#include "console/Cell.h"
#include "console/DrawBox.h"
#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "editor/Layout.h"
#include "model/ValueTable.h"

namespace dv {

namespace {

int PanelRow(std::size_t k) { return kPanelTop + static_cast<int>(k); }

}  // namespace

void ShowValues(TextConsole& console, const GameValues& values) {
  // A black box over the whole screen wipes whatever the last pass left.
  DrawBox(console, 1, 1, kColumns, kRows, kHalfBlockFrame, color::kBlack, color::kBlack);
  DrawBox(console, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, kPanelFrameStyle, kPanelFrameFg, kPanelBg);

  // All labels before the first value, in table order: row k of the panel.
  for (std::size_t k = 1; k <= kValueTable.size(); ++k)
    PrintAt(console, kValueTable[k - 1].panelLabel, kPanelLabelColumn, PanelRow(k), kPanelLabelFg, kPanelBg);

  for (std::size_t k = 1; k <= kValueTable.size(); ++k) {
    const ValueInfo& value = kValueTable[k - 1];
    SetPosColor(console, kPanelValueColumn, PanelRow(k), kPanelValueFg, kPanelBg);
    const std::int32_t shown = values[value.id];
    PrintNumber(console, value.width == Width::Int16 ? static_cast<std::int16_t>(shown) : shown, true);
  }
}

}  // namespace dv
