// The menu selector: which keys move the bar, what is chosen, what is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Session.h"
#include "editor/MenuSelect.h"
#include "platform/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

const Key kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77}, kHome{0, 71}, kEnd{0, 79}, kF1{0, 59};
const Key kEnter{13, 28}, kEsc{27, 1}, kTab{9, 15};
Key Char(char c) { return Key{static_cast<std::uint8_t>(c), 0}; }

// Four items at (18, 14), ten columns wide; items red on green, so that the
// highlight (15 on 2) and the chosen item (15 on 4) are told apart.
struct Menu {
  Menu() {
    s.console.SetScreenSize(80, 50);
    s.console.ClearScreen();
    s.MenuItems.Store(1, "SHORT");
    s.MenuItems.Store(2, "TEN CHARS!");
    s.MenuItems.Store(3, "A TEXT LONGER THAN THE WIDTH");
    s.MenuItems.Store(4, "LAST");
    s.MenuItems.Store(5, "NOT SHOWN");
  }
  int Run() {
    MenuSelect(s, 18, 14, 4, 10, 1, 0, 3, 4, 2, 15);
    return static_cast<int>(s.MenuChoice);
  }
  std::uint8_t AttrAt(int column, int row) const { return s.console.CellAt(column, row).attr; }

  MemoryHost host;
  Session s{host};
};

TEST(MenuSelect, KeysAndTheChoice) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int choice;
    int bells;
  } cases[] = {
      {"Enter at once", {kEnter}, 1, 0},
      {"Up from the first wraps", {kUp, kEnter}, 4, 0},
      {"Down from the last wraps", {kDown, kDown, kDown, kDown, kEnter}, 1, 0},
      {"Down twice", {kDown, kDown, kEnter}, 3, 0},
      {"capital H is Up", {Char('H'), kEnter}, 4, 0},
      {"capital P is Down", {Char('P'), kEnter}, 2, 0},
      {"Esc after a move gives 0", {kDown, kEsc}, 0, 0},
      {"text ending in 13 is Enter", {kDown, Key{0, 13}}, 2, 0},
      {"text ending in 27 is Esc", {Key{0, 27}}, 0, 0},
      {"every other key rings", {Char('h'), Char('p'), kLeft, kRight, kHome, kEnd, kF1, Char('5'), Char('x'), kTab,
                                 Key{0, 0}, kEnter}, 1, 11},
      {"the bar stays after a bell", {kDown, Char('x'), kEnter}, 2, 1},
  };
  for (const auto& c : cases) {
    Menu menu;
    menu.host.PressAll(c.keys);
    EXPECT_EQ(menu.Run(), c.choice) << c.what;
    EXPECT_EQ(menu.host.bells, c.bells) << c.what;
    // Keys typed ahead are all taken without a second wait.
    EXPECT_EQ(menu.host.waits, 1) << c.what;
  }
}

TEST(MenuSelect, DrawsTheListAndLeavesTheChosenItem) {
  Menu menu;
  menu.host.Press(kDown);
  menu.host.Press(kEnter);
  ASSERT_EQ(menu.Run(), 2);
  ASSERT_EQ(menu.host.frames.size(), 2u);
  // At the second wait: item 2 highlighted, item 1 plain again.
  EXPECT_TRUE(dvtest::MatchesGolden(dvtest::DumpScreen(menu.host.frames[1].cells, 13, 20, 17, 31), "menu_select_bar"));

  for (int c = 19; c <= 28; ++c) {
    EXPECT_EQ(menu.AttrAt(c, 16), 0x4F) << "chosen item, column " << c;
    EXPECT_EQ(menu.AttrAt(c, 15), 0x24) << "other item, column " << c;
  }
  EXPECT_EQ(menu.s.console.CursorColumn(), 1);
  EXPECT_EQ(menu.s.console.CursorRow(), 1);
  EXPECT_EQ(menu.s.console.Foreground(), 1);
  EXPECT_EQ(menu.s.console.Background(), 0);
}

TEST(MenuSelect, EachCallStartsOnTheFirstItem) {
  Menu menu;
  menu.host.PressAll({kDown, kDown, kEnter});
  EXPECT_EQ(menu.Run(), 3);
  menu.host.PressAll({kEnter});
  EXPECT_EQ(menu.Run(), 1);
}

}  // namespace
}  // namespace dv
