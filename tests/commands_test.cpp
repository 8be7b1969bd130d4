// The command step on its own: which field each edit item writes, within
// which range, where its dialog opens, and the menu texts around the exit
// question.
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

std::string Entry(std::string text) {
  text.resize(80, ' ');
  return text;
}

GameValues AllSevens() { return dvtest::ValuesInMenuOrder(std::vector<std::int64_t>(11, 7)); }

struct Step {
  Step() {
    s.console.SetScreenSize(80, 50);
    s.console.ClearScreen();
    s.GameValues = AllSevens();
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
  RunMenuCommand(step.s);

  GameValues want = AllSevens();
  dvtest::SetFieldByName(want, known.name, 123);
  EXPECT_EQ(step.s.GameValues, want);
  EXPECT_EQ(step.s.ChangesPending, 1);
  EXPECT_EQ(step.s.QuitRequested, 0);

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
  EXPECT_EQ(step.s.GameValues, want);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, EditItem, ::testing::Range(1, 12),
                         [](const auto& info) { return std::string(kKnownValues[info.param - 1].name); });

TEST(Commands, ExitQuestionTextsAreReplacedOnTheNextPass) {
  Step step;
  step.s.ChangesPending = 1;
  step.host.Press(kEsc);
  step.host.Press(kEsc);
  RunMenuCommand(step.s);
  EXPECT_EQ(step.s.QuitRequested, 1);
  EXPECT_EQ(step.s.MenuChoice, 0);
  EXPECT_EQ(step.s.MenuItems[1], Entry("SAVE CHANGES"));
  EXPECT_EQ(step.s.MenuItems[2], Entry("DISCARD CHANGES"));
  EXPECT_EQ(step.s.MenuItems[3], Entry("INITIAL BULLETS"));
  EXPECT_EQ(step.s.MenuItems[16], Entry("DISCARD CHANGES"));

  // The next pass stores all sixteen texts again before it shows them.
  step.s.QuitRequested = 0;
  step.s.ChangesPending = 0;
  step.host.Press(kEsc);
  RunMenuCommand(step.s);
  EXPECT_EQ(step.s.MenuItems[1], Entry("INITIAL ARMOR"));
  EXPECT_EQ(step.s.MenuItems[2], Entry("INITIAL HEALTH"));
  ASSERT_EQ(step.host.frames.size(), 3u);  // and asked nothing
  EXPECT_EQ(dvtest::RowText(step.host.frames[2].cells, 15, 2, 16), "INITIAL ARMOR  ");
  EXPECT_EQ(dvtest::RowText(step.host.frames[2].cells, 16, 2, 16), "INITIAL HEALTH ");
  EXPECT_EQ(step.s.QuitRequested, 1);
}

TEST(Commands, MainMenuTextsInItemOrder) {
  Step step;
  step.host.Press(kEsc);
  RunMenuCommand(step.s);
  for (int item = 1; item <= 11; ++item)
    EXPECT_EQ(step.s.MenuItems[item], Entry(kKnownValues[static_cast<std::size_t>(item - 1)].menuText)) << item;
  EXPECT_EQ(step.s.MenuItems[12], Entry("DEFAULT VALUES"));
  EXPECT_EQ(step.s.MenuItems[13], Entry("SUPER VALUES"));
  EXPECT_EQ(step.s.MenuItems[14], Entry("TOUGH VALUES"));
  EXPECT_EQ(step.s.MenuItems[15], Entry("SAVE CHANGES"));
  EXPECT_EQ(step.s.MenuItems[16], Entry("DISCARD CHANGES"));
}

}  // namespace
}  // namespace dv
