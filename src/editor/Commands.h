// The editor's command step: the 16-item main menu and what each item does.
#pragma once

#include <array>
#include <string_view>

#include "model/ValueTable.h"

namespace dv {

struct Session;

// The main menu: one edit item per value, in table order, then the presets,
// then save and discard.
inline constexpr int kFirstPresetItem = static_cast<int>(kValueCount) + 1;
inline constexpr int kSaveItem = kFirstPresetItem + static_cast<int>(kPresetCount);
inline constexpr int kDiscardItem = kSaveItem + 1;
inline constexpr int kMainMenuItems = kDiscardItem;

inline constexpr std::string_view kSaveText = "SAVE CHANGES";
inline constexpr std::string_view kDiscardText = "DISCARD CHANGES";

inline constexpr std::array<std::string_view, kMainMenuItems> kMainMenuTexts = [] {
  std::array<std::string_view, kMainMenuItems> texts{};
  std::size_t i = 0;
  for (const ValueInfo& value : kValueTable) texts[i++] = value.menuText;
  for (std::string_view preset : kPresetMenuTexts) texts[i++] = preset;
  texts[i++] = kSaveText;
  texts[i++] = kDiscardText;
  return texts;
}();
// The exit question's two items.
inline constexpr std::array<std::string_view, 2> kExitTexts{kSaveText, kDiscardText};

enum class NextStep { Continue, Quit };

// One pass of the main menu: pick an item and carry it out. Quit after a
// save, a discard, or Esc.
NextStep RunMenuCommand(Session& s);

// Esc in the main menu: asks first whether to save when anything was changed.
void RunExitStep(Session& s);

}  // namespace dv
