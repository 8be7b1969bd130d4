// The command step on its own: which field each edit item writes, where its
// dialog opens, and the menu texts around the exit question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Session.h"
#include "editor/Commands.h"
#include "platform/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

const Key kDown{0, 80}, kEnter{13, 28}, kEsc{27, 1};

std::vector<Key> Pick(int item) {
  std::vector<Key> keys(static_cast<std::size_t>(item - 1), kDown);
  keys.push_back(kEnter);
  return keys;
}

std::string Entry(std::string text) {
  text.resize(80, ' ');
  return text;
}

struct Step {
  Step() {
    s.console.SetScreenSize(80, 50);
    s.console.ClearScreen();
    s.GameValues = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  }
  MemoryHost host;
  Session s{host};
};

TEST(Commands, EachEditItemWritesItsFieldFromADialogOnItsRow) {
  std::int32_t GameValues::*const fields32[] = {
      &GameValues::InitialBullets, &GameValues::MaxBullets, &GameValues::ItemBullets,
      &GameValues::MaxShells,      &GameValues::ItemShells, &GameValues::MaxRockets,
      &GameValues::ItemRockets,    &GameValues::MaxCells,   &GameValues::ItemCells};
  for (int item = 1; item <= 11; ++item) {
    Step step;
    step.host.PressAll(Pick(item));
    step.host.Type("123\r");
    RunMenuCommand(step.s);

    GameValues want{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    if (item == 1) want.InitialArmor = 123;
    if (item == 2) want.InitialHealth = 123;
    if (item >= 3) want.*fields32[item - 3] = 123;
    EXPECT_EQ(step.s.GameValues, want) << "item " << item;
    EXPECT_EQ(step.s.ChangesPending, 1) << "item " << item;
    EXPECT_EQ(step.s.QuitRequested, 0) << "item " << item;

    // The dialog's frame: rows 13 + item to 15 + item, columns 18 to 48 for
    // armour and health, to 50 for the rest; its input on the item's row.
    ASSERT_EQ(step.host.frames.size(), 2u) << "item " << item;
    const auto& frame = step.host.frames[1];
    const int top = 13 + item;
    const int right = item <= 2 ? 48 : 50;
    EXPECT_EQ(frame.cursor, (CursorView{19, top + 1, true, CursorShape::Underline})) << "item " << item;
    EXPECT_EQ(frame.cells[CellIndex(18, top)], (Cell{220, 0x01})) << "item " << item;
    EXPECT_EQ(frame.cells[CellIndex(right, top)], (Cell{220, 0x01})) << "item " << item;
    EXPECT_EQ(frame.cells[CellIndex(right, top + 2)], (Cell{223, 0x01})) << "item " << item;
    EXPECT_EQ(dvtest::RowText(frame.cells, top, 20, 32), "ENTER VALUE (") << "item " << item;
    EXPECT_EQ(frame.cells[CellIndex(2, top + 1)].attr, 0x4F) << "chosen item " << item << " beside its input";
  }
}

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

}  // namespace
}  // namespace dv
