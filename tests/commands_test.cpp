// The command step on its own: which field each edit item writes, within
// which range, where its dialog opens, the menu texts and the exit question.
#include "editor/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Session.h"
#include "platform/memory/MemoryHost.h"
#include "support/KnownValues.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using dvtest::kEnter;
using dvtest::kEsc;
using dvtest::kKnownValues;
using dvtest::KnownValue;
using dvtest::Pick;

GameValues AllSevens() { return dvtest::ValuesInMenuOrder(std::vector<std::int64_t>(11, 7)); }

struct Step {
  Step() {
    s.console.SetScreenSize(80, 50);
    s.console.ClearScreen();
    s.values = AllSevens();
  }
  MemoryHost host;
  Session s{host};
};

// Item i of the main menu edits row i of the tests' table.
class EditItem : public ::testing::TestWithParam<int> {};

TEST_P(EditItem, WritesItsFieldFromADialogOnItsRow) {
  const int item = GetParam();
  const KnownValue& known = kKnownValues[static_cast<std::size_t>(item - 1)];
  Step step;
  step.host.PressAll(Pick(item));
  step.host.Type("123\r");
  EXPECT_EQ(RunMenuCommand(step.s), NextStep::Continue);

  GameValues want = AllSevens();
  dvtest::SetFieldByName(want, known.name, 123);
  EXPECT_EQ(step.s.values, want);
  EXPECT_TRUE(step.s.changesPending);

  // The dialog's frame: rows 13 + item to 15 + item, columns 18 to 48 for the
  // 16-bit values, to 50 for the rest; its input on the item's row.
  ASSERT_EQ(step.host.frames.size(), 2u);
  const auto& frame = step.host.frames[1];
  const int top = 13 + item;
  const int right = known.bytes == 2 ? 48 : 50;
  EXPECT_EQ(frame.cursor, (CursorView{19, top + 1, true, CursorShape::Underline}));
  EXPECT_EQ(frame.cells[CellIndex(18, top)], (Cell{220, 0x01}));
  EXPECT_EQ(frame.cells[CellIndex(right, top)], (Cell{220, 0x01}));
  EXPECT_EQ(frame.cells[CellIndex(right, top + 2)], (Cell{223, 0x01}));
  EXPECT_EQ(dvtest::RowText(frame.cells, top, 20, 32), "ENTER VALUE (");
  EXPECT_EQ(frame.cells[CellIndex(2, top + 1)].attr, 0x4F) << "the chosen item beside its input";
}

TEST_P(EditItem, TakesItsMaximumAndNothingAbove) {
  const int item = GetParam();
  const KnownValue& known = kKnownValues[static_cast<std::size_t>(item - 1)];
  Step step;
  step.host.PressAll(Pick(item));
  step.host.Type(std::to_string(std::int64_t{known.max} + 1) + "\r");
  step.host.Type(" ");  // the key after "INVALID ENTRY, PRESS A KEY..."
  step.host.Type(std::to_string(known.max) + "\r");
  RunMenuCommand(step.s);

  ASSERT_EQ(step.host.frames.size(), 4u) << "menu, dialog, invalid entry, dialog again";
  EXPECT_EQ(dvtest::RowText(step.host.frames[2].cells, 13 + item + 1, 19, 47), "INVALID ENTRY, PRESS A KEY...");
  GameValues want = AllSevens();
  dvtest::SetFieldByName(want, known.name, known.max);
  EXPECT_EQ(step.s.values, want);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, EditItem, ::testing::Range(1, 12),
                         [](const auto& info) { return std::string(kKnownValues[info.param - 1].name); });

// A menu text on the screen: 15 characters from column 2.
std::string MenuRow(const CellGrid& cells, int row, int left = 1) {
  return dvtest::RowText(cells, row, left + 1, left + 15);
}

TEST(Commands, EscAsksAboutChangesBesideTheMainMenu) {
  Step step;
  step.s.changesPending = true;
  step.host.Press(kEsc);
  step.host.Press(kEsc);
  EXPECT_EQ(RunMenuCommand(step.s), NextStep::Quit);
  ASSERT_EQ(step.host.frames.size(), 2u);
  const CellGrid& question = step.host.frames[1].cells;
  EXPECT_EQ(MenuRow(question, 15, 18), "SAVE CHANGES   ");
  EXPECT_EQ(MenuRow(question, 16, 18), "DISCARD CHANGES");
  EXPECT_EQ(MenuRow(question, 15), "INITIAL ARMOR  ") << "the main menu stays beside it";
  EXPECT_EQ(question[CellIndex(18, 17)], (Cell{223, 0x01})) << "a frame of two items";

  // Nothing changed: Esc ends the run without a question.
  Step unchanged;
  unchanged.host.Press(kEsc);
  EXPECT_EQ(RunMenuCommand(unchanged.s), NextStep::Quit);
  EXPECT_EQ(unchanged.host.frames.size(), 1u);
}

TEST(Commands, MainMenuTextsInItemOrder) {
  Step step;
  step.host.Press(kEsc);
  RunMenuCommand(step.s);
  ASSERT_EQ(step.host.frames.size(), 1u);
  const CellGrid& menu = step.host.frames[0].cells;
  auto padded = [](std::string text) {
    text.resize(15, ' ');
    return text;
  };
  for (int item = 1; item <= 11; ++item)
    EXPECT_EQ(MenuRow(menu, 14 + item), padded(kKnownValues[static_cast<std::size_t>(item - 1)].menuText)) << item;
  EXPECT_EQ(MenuRow(menu, 26), "DEFAULT VALUES ");
  EXPECT_EQ(MenuRow(menu, 27), "SUPER VALUES   ");
  EXPECT_EQ(MenuRow(menu, 28), "TOUGH VALUES   ");
  EXPECT_EQ(MenuRow(menu, 29), "SAVE CHANGES   ");
  EXPECT_EQ(MenuRow(menu, 30), "DISCARD CHANGES");
}

}  // namespace
}  // namespace dv
