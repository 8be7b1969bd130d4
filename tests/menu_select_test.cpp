// The menu selector: which keys move the bar, what is chosen, what is drawn.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editor/MenuSelect.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using dvtest::Char;
using dvtest::kDown;
using dvtest::kEnd;
using dvtest::kEnter;
using dvtest::kEsc;
using dvtest::kF1;
using dvtest::kHome;
using dvtest::kLeft;
using dvtest::kRight;
using dvtest::kTab;
using dvtest::kUp;

// Four items at (18, 14), ten columns wide; items red on green, so that the
// highlight (15 on 2) and the chosen item (15 on 4) are told apart.
struct Menu {
  Menu() {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }
  int Run() {
    static constexpr std::array<std::string_view, 4> kItems{"SHORT", "TEN CHARS!", "A TEXT LONGER THAN THE WIDTH",
                                                            "LAST"};
    // The numbers put the list at column 18, row 14, with a width of 10; 4 and 2 are the red and
    // green of the items and 15 the bright foreground.
    return MenuSelect(console, kItems, MenuLook{18, 14, 10, 1, 0, 3, 4, 2, 15});
  }
  std::uint8_t AttrAt(int column, int row) const { return console.CellAt(column, row).attr; }

  MemoryHost host;
  // Declared after host, since members are built in order of declaration and the console takes the
  // host when it is built.
  TextConsole console{host};
};

// The choice counts from 1, and 0 stands for leaving with Esc; bells is the exact number of rings
// the keys must cause.
struct KeyCase {
  const char* what;
  std::vector<Key> keys;
  int choice;
  int bells;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeys, MoveTheBarAndChoose) {
  const KeyCase& c = GetParam();
  Menu menu;
  menu.host.PressAll(c.keys);
  EXPECT_EQ(menu.Run(), c.choice);
  EXPECT_EQ(menu.host.bells, c.bells);
  // Keys typed ahead are all taken without a second wait.
  EXPECT_EQ(menu.host.waits, 1);
}

// Capital letters act as arrows because the last byte of a key's text decides: H is 72 and P is
// 80, the second bytes of the up and down keys. The ringing case has eleven keys before its Enter,
// hence 11 bells and a bar still on item 1.
INSTANTIATE_TEST_SUITE_P(
    MenuSelect, MenuKeys,
    ::testing::Values(
        KeyCase{"EnterAtOnce", {kEnter}, 1, 0}, KeyCase{"UpFromTheFirstWraps", {kUp, kEnter}, 4, 0},
        KeyCase{"DownFromTheLastWraps", {kDown, kDown, kDown, kDown, kEnter}, 1, 0},
        KeyCase{"DownTwice", {kDown, kDown, kEnter}, 3, 0}, KeyCase{"CapitalHIsUp", {Char('H'), kEnter}, 4, 0},
        KeyCase{"CapitalPIsDown", {Char('P'), kEnter}, 2, 0}, KeyCase{"EscAfterAMoveGivesZero", {kDown, kEsc}, 0, 0},
        KeyCase{"TextEndingIn13IsEnter", {kDown, Key{0, 13}}, 2, 0}, KeyCase{"TextEndingIn27IsEsc", {Key{0, 27}}, 0, 0},
        KeyCase{"EveryOtherKeyRings",
                {Char('h'), Char('p'), kLeft, kRight, kHome, kEnd, kF1, Char('5'), Char('x'), kTab, Key{0, 0}, kEnter},
                1,
                11},
        KeyCase{"TheBarStaysAfterABell", {kDown, Char('x'), kEnter}, 2, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MenuSelect, DrawsTheListAndLeavesTheChosenItem) {
  Menu menu;
  // Two separate presses make two waits, each with a frame, where PressAll would hand over both
  // keys in one.
  menu.host.Press(kDown);
  menu.host.Press(kEnter);
  ASSERT_EQ(menu.Run(), 2);
  ASSERT_EQ(menu.host.frames.size(), 2u);
  // At the second wait: item 2 highlighted, item 1 plain again.
  EXPECT_TRUE(dvtest::MatchesGolden(dvtest::DumpScreen(menu.host.frames[1].cells, 13, 20, 17, 31), "menu_select_bar"));

  // Items begin one column and one row inside (18, 14), so row 15 is item 1 and row 16 item 2. The
  // background is the high half of the attribute: 0x4F is 15 on 4.
  for (int c = 19; c <= 28; ++c) {
    EXPECT_EQ(menu.AttrAt(c, 16), 0x4F) << "chosen item, column " << c;
    EXPECT_EQ(menu.AttrAt(c, 15), 0x24) << "other item, column " << c;
  }
  EXPECT_EQ(menu.console.CursorColumn(), 1);
  EXPECT_EQ(menu.console.CursorRow(), 1);
  EXPECT_EQ(menu.console.Attribute(), 0x01) << "left in 1 on 0";
}

TEST(MenuSelect, EachCallStartsOnTheFirstItem) {
  Menu menu;
  menu.host.PressAll({kDown, kDown, kEnter});
  EXPECT_EQ(menu.Run(), 3);
  // A bar remembered from the first run would make this lone Enter give 3.
  menu.host.PressAll({kEnter});
  EXPECT_EQ(menu.Run(), 1);
}

}  // namespace
}  // namespace dv
