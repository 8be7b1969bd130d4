// The value entry dialog on its own: what is accepted, what is shown, and how
// it asks again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/ValueEntry.h"
#include "platform/memory/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

enum class Variant { Integer, Long };

std::string Repeat(std::string_view glyph, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += glyph;
  return text;
}

// A value of the width the variant stands for, with the range given.
ValueInfo ValueOf(Variant variant, ValueRange range) {
  return {ValueId::InitialArmor, "", "", variant == Variant::Integer ? Width::Int16 : Width::Int32, range, 1, {}};
}

struct Dialog {
  explicit Dialog(Variant v = Variant::Integer) : variant(v) {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }
  // As the main menu opens it for its first item.
  std::int32_t Run() {
    return EnterValue(console, ValueOf(variant, variant == Variant::Integer ? kPlayerRange : kAmmoRange), 15);
  }
  std::string Row(std::size_t frame, int row, int first = 1, int last = 80) const {
    return dvtest::RowText(host.frames.at(frame).cells, row, first, last);
  }

  Variant variant;
  MemoryHost host;
  TextConsole console{host};
};

TEST(ValueEntry, AcceptsOnlyValuesInTheRange) {
  struct Case {
    Variant variant;
    std::string typed;
    bool accepted;
    std::int32_t value;  // when accepted
  } cases[] = {
      {Variant::Integer, "200", true, 200},
      {Variant::Integer, "201", false, 0},
      {Variant::Integer, "", true, 0},
      {Variant::Integer, "abc", true, 0},
      {Variant::Integer, "200.9", true, 200},
      {Variant::Integer, "-0.5", false, 0},
      {Variant::Integer, "-0", true, 0},
      {Variant::Integer, "3000000000", false, 0},
      {Variant::Integer, std::string(255, '9'), false, 0},
      {Variant::Integer, "\"1,5\"", true, 15},
      {Variant::Integer,
       "12\x1b"
       "7",
       true, 7},  // Esc erases the line; the dialog goes on
      {Variant::Long, "1000000", true, 1000000},
      {Variant::Long, "1000001", false, 0},
      {Variant::Long, "1 000 000", true, 1000000},
      {Variant::Long, "4294967296", false, 0},
      {Variant::Long, "-2147483649", false, 0},
  };
  for (const auto& c : cases) {
    Dialog d(c.variant);
    d.host.Type(c.typed + "\r");
    if (!c.accepted) {
      d.host.Type("x");  // any key after the message
      d.host.Type("9\r");
    }
    EXPECT_EQ(d.Run(), c.accepted ? c.value : 9) << "[" << c.typed << "]";
    EXPECT_EQ(d.host.KeysLeft(), 0u) << "[" << c.typed << "]";
    bool invalidShown = d.host.frames.size() > 1 && d.Row(1, 15, 19, 47) == "INVALID ENTRY, PRESS A KEY...";
    EXPECT_EQ(invalidShown, !c.accepted) << "[" << c.typed << "]";
  }
}

TEST(ValueEntry, TheRangeAndTheRowPlaceTheDialogAndItsTitle) {
  // An unusual range and row, so that each shows where it goes.
  MemoryHost host;
  TextConsole console(host);
  console.SetScreenSize(80, 50);
  console.ClearScreen();
  host.Type("42\r");
  host.Type("x");
  host.Type("-5\r");
  EXPECT_EQ(EnterValue(console, ValueOf(Variant::Integer, {-5, 7}), 31), -5);
  ASSERT_EQ(host.frames.size(), 3u);

  // Columns 18 to 48, rows 30 to 32, a half-block frame in 1 on 0.
  const auto& fresh = host.frames[0].cells;
  EXPECT_EQ(dvtest::RowText(fresh, 30, 18, 48), "▄▄ENTER VALUE (-5 TO 7 )" + Repeat("▄", 7));
  EXPECT_EQ(dvtest::RowText(fresh, 31, 18, 48), "▌" + std::string(29, ' ') + "▐");
  EXPECT_EQ(dvtest::RowText(fresh, 32, 18, 48), Repeat("▀", 31));
  for (int c = 18; c <= 48; ++c) EXPECT_EQ(fresh[CellIndex(c, 30)].attr, 0x01) << "title row, column " << c;
  EXPECT_EQ(host.frames[0].cursor, (CursorView{19, 31, true, CursorShape::Underline}));

  const auto& invalid = host.frames[1].cells;
  EXPECT_EQ(dvtest::RowText(invalid, 30, 18, 48), Repeat("▄", 31));
  EXPECT_EQ(dvtest::RowText(invalid, 31, 19, 47), "INVALID ENTRY, PRESS A KEY...");
  for (int c = 19; c <= 47; ++c) EXPECT_EQ(invalid[CellIndex(c, 31)].attr, 0x04) << "message, column " << c;

  EXPECT_EQ(console.CellAt(19, 31), (Cell{'-', 0x0F}));
  EXPECT_EQ(console.CellAt(20, 31), (Cell{'5', 0x0F}));
}

TEST(ValueEntry, RedoFromStartBelowTheLineAndAgain) {
  Dialog d(Variant::Long);
  d.host.Type("1,5\r");
  d.host.Type("2,5\r");
  d.host.Type("\"1,000\"\r");
  EXPECT_EQ(d.Run(), 1000);
  ASSERT_EQ(d.host.frames.size(), 3u);
  // Each line with a comma: "Redo from start" two rows below it, the next
  // line one row further, at column 1.
  EXPECT_EQ(d.Row(1, 17, 1, 16), "Redo from start ");
  EXPECT_EQ(d.host.frames[1].cursor, (CursorView{1, 18, true, CursorShape::Underline}));
  EXPECT_EQ(d.Row(2, 18, 1, 4), "2,5 ");
  EXPECT_EQ(d.Row(2, 20, 1, 16), "Redo from start ");
  EXPECT_EQ(d.host.frames[2].cursor, (CursorView{1, 21, true, CursorShape::Underline}));
  // The frame and its title are not drawn again for this.
  EXPECT_EQ(d.Row(2, 14, 20, 48), "ENTER VALUE ( 0 TO   1000000)");
}

}  // namespace
}  // namespace dv
