// Whole runs of the editor in-process on the memory host: the screens the user
// sees at each wait for a key, the bytes of DOOM.EXE afterwards, the exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Program.h"
#include "platform/MemoryHost.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Key kUp{0, 72};
const Key kDown{0, 80};
const Key kEnter{13, 28};
const Key kEsc{27, 1};

// Where the eleven values live, as file offsets, in menu order.
struct Slot {
  std::size_t offset;
  int bytes;
};
constexpr Slot kArmor{324776, 2}, kHealth{324783, 2}, kInitialBullets{324820, 4}, kMaxBullets{548348, 4},
    kItemBullets{548364, 4}, kMaxShells{548352, 4}, kItemShells{548368, 4}, kMaxRockets{548360, 4},
    kItemRockets{548376, 4}, kMaxCells{548356, 4}, kItemCells{548372, 4};
constexpr Slot kMenuOrder[] = {kArmor,      kHealth,     kInitialBullets, kMaxBullets, kItemBullets, kMaxShells,
                               kItemShells, kMaxRockets, kItemRockets,    kMaxCells,   kItemCells};
constexpr std::size_t kPatchOffset = 324772;

void Put(Bytes& bytes, Slot slot, std::int64_t value) {
  for (int i = 0; i < slot.bytes; ++i)
    bytes.at(slot.offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

Bytes WithValues(Bytes bytes, const std::vector<std::int64_t>& menuOrderValues) {
  for (std::size_t i = 0; i < menuOrderValues.size(); ++i) Put(bytes, kMenuOrder[i], menuOrderValues[i]);
  return bytes;
}

// What a save leaves: the patch ahead of the armour, and the values.
Bytes Saved(Bytes bytes, const std::vector<std::int64_t>& menuOrderValues) {
  const std::uint8_t patch[] = {0x00, 0xC7, 0x45, 0x2E};
  for (std::size_t i = 0; i < 4; ++i) bytes.at(kPatchOffset + i) = patch[i];
  return WithValues(std::move(bytes), menuOrderValues);
}

const std::vector<std::int64_t> kSampleValues{0, 100, 50, 200, 10, 50, 4, 50, 1, 300, 20};

::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.size() << ", want " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure() << "first difference at offset " << i << ": " << int{got[i]} << ", want "
                                           << int{want[i]};
  return ::testing::AssertionSuccess();
}

struct Editor {
  explicit Editor(const Bytes& bytes = dvtest::SampleBytes()) : start(bytes) {
    dvtest::WriteBytes(dir.file("DOOM.EXE"), bytes);
  }
  int Go() { return RunProgram(host, dir.path()); }
  Bytes File() const { return dvtest::ReadBytes(dir.file("DOOM.EXE")); }

  dvtest::TempDir dir;
  MemoryHost host;
  Bytes start;
};

std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key{static_cast<std::uint8_t>(c), 0});
  return keys;
}

// Keys that pick item `item` of a menu whose bar starts on item 1.
std::vector<Key> Pick(int item) {
  std::vector<Key> keys(static_cast<std::size_t>(item - 1), kDown);
  keys.push_back(kEnter);
  return keys;
}

// The part of the screen the editor draws on (rows 1-32, columns 1-52 unless
// asked for less), with the cursor. Outside that part everything must be
// black on black; a smaller part is not checked beyond.
std::string Screen(const MemoryHost::Frame& frame, int lastRow = 32, int lastColumn = 52) {
  std::string dump = dvtest::DumpScreen(frame.cells, 1, lastRow, 1, lastColumn);
  dump += "cursor " + std::to_string(frame.cursor.column) + "," + std::to_string(frame.cursor.row) +
          (frame.cursor.visible ? (frame.cursor.shape == CursorShape::Underline ? " underline" : " half block") : " hidden") +
          "\n";
  if (lastRow < 32 || lastColumn < 52) return dump;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if ((r > lastRow || c > lastColumn) && frame.cells[CellIndex(c, r)].attr != 0)
        return dump + "not black outside: column " + std::to_string(c) + ", row " + std::to_string(r) + "\n";
  return dump;
}

TEST(ProgramRun, MainScreenShowsThePanelAndTheMenu) {
  // The first with the menu; the others only the panel.
  struct Case {
    const char* golden;
    std::vector<std::int64_t> values;
    int lastRow, lastColumn;
  } cases[] = {
      {"main_screen_sample", kSampleValues, 32, 52},
      {"panel_zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 13, 42},
      {"panel_negatives", {-1, -200, -5, -1000000, -7, -12345678, -99, -100000, -1, -300, -20}, 13, 42},
      {"panel_widest", {-32768, 32767, -2147483648LL, 2147483647, -2147483648LL, 0, -2147483648LL, 1, -1,
                        1000000000, -2147483648LL}, 13, 42},
  };
  for (const auto& c : cases) {
    Editor run(WithValues(dvtest::SampleBytes(), c.values));
    run.host.Press(kEsc);
    EXPECT_EQ(run.Go(), 0) << c.golden;
    ASSERT_EQ(run.host.frames.size(), 1u) << c.golden;
    EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[0], c.lastRow, c.lastColumn), c.golden));
    EXPECT_TRUE(SameBytes(run.File(), run.start)) << c.golden;
  }
}

TEST(ProgramRun, EntryDialogsInvalidEntryAndRedo) {
  {  // integer variant on item 1, then an entry above the range
    Editor run;
    run.host.PressAll(Pick(1));
    run.host.Type("201\r");
    run.host.Type(" ");
    run.host.Type("7\r");
    run.host.PressAll(Pick(16));
    EXPECT_EQ(run.Go(), 0);
    ASSERT_EQ(run.host.frames.size(), 5u);
    EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[1]), "dialog_integer"));
    EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[2]), "dialog_invalid_entry"));
    EXPECT_EQ(Screen(run.host.frames[3]), Screen(run.host.frames[1]));  // afresh after the key
  }
  {  // long variant on item 6, then a line with a comma
    Editor run;
    run.host.PressAll(Pick(6));
    run.host.Type("1,5\r");
    run.host.Type("7\r");
    run.host.PressAll(Pick(16));
    EXPECT_EQ(run.Go(), 0);
    ASSERT_EQ(run.host.frames.size(), 4u);
    EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[1]), "dialog_long"));
    EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[2]), "dialog_redo_from_start"));
  }
}

TEST(ProgramRun, ExitConfirmationStandsBesideTheMenu) {
  Editor run;
  run.host.PressAll(Pick(13));  // SUPER VALUES
  run.host.Press(kEsc);
  run.host.Press(kEsc);
  EXPECT_EQ(run.Go(), 0);
  ASSERT_EQ(run.host.frames.size(), 3u);
  EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[2]), "exit_confirmation"));
  EXPECT_TRUE(SameBytes(run.File(), run.start));
}

// The road of one edit: MAXIMUM SHELLS to 75, Esc, SAVE CHANGES.
TEST(ProgramRun, OneEditSavedThroughTheExitQuestion) {
  Editor run;
  run.host.PressAll(Pick(6));
  run.host.Type("75\r");
  run.host.Press(kEsc);
  run.host.Press(kEnter);
  EXPECT_EQ(run.Go(), 0);
  ASSERT_EQ(run.host.frames.size(), 4u);
  EXPECT_EQ(dvtest::RowText(run.host.frames[2].cells, 7, 2, 23), "MAX SHELLS     :  75  ");
  Bytes file = run.File();
  EXPECT_EQ(Bytes(file.begin() + 548352, file.begin() + 548356), (Bytes{0x4B, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(file.begin() + 324772, file.begin() + 324778), (Bytes{0x00, 0xC7, 0x45, 0x2E, 0x00, 0x00}));
  auto values = kSampleValues;
  values[5] = 75;
  EXPECT_TRUE(SameBytes(file, Saved(run.start, values)));
}

TEST(ProgramRun, FiveWaysToEnd) {
  auto edited = kSampleValues;
  edited[1] = 150;  // INITIAL HEALTH
  struct Case {
    const char* name;
    std::vector<std::vector<Key>> batches;
    bool written;
    std::vector<std::int64_t> values;
    std::size_t waits;
  } cases[] = {
      {"Esc without changes", {{kEsc}}, false, {}, 1},
      {"Esc, SAVE CHANGES", {Pick(2), Typed("150\r"), {kEsc}, {kEnter}}, true, edited, 4},
      {"Esc, DISCARD CHANGES", {Pick(2), Typed("150\r"), {kEsc}, {kDown, kEnter}}, false, {}, 4},
      {"Esc, Esc", {Pick(2), Typed("150\r"), {kEsc}, {kEsc}}, false, {}, 4},
      {"item 15 without changes", {{kUp, kUp, kEnter}}, true, kSampleValues, 1},
      {"item 16 after a change", {Pick(2), Typed("150\r"), {kUp, kEnter}}, false, {}, 3},
  };
  for (const auto& c : cases) {
    Editor run;
    for (const auto& batch : c.batches) run.host.PressAll(batch);
    EXPECT_EQ(run.Go(), 0) << c.name;
    EXPECT_EQ(run.host.frames.size(), c.waits) << c.name;  // no question where none belongs
    EXPECT_EQ(run.host.KeysLeft(), 0u) << c.name;
    EXPECT_TRUE(SameBytes(run.File(), c.written ? Saved(run.start, c.values) : run.start)) << c.name;
  }
}

TEST(ProgramRun, EachPresetThenSave) {
  struct Case {
    int item;
    std::vector<std::int64_t> values;
  } cases[] = {
      {12, {0, 100, 50, 200, 10, 50, 4, 50, 1, 300, 20}},
      {13, {200, 200, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000}},
      {14, {0, 10, 15, 50, 5, 25, 3, 10, 1, 80, 10}},
  };
  for (const auto& c : cases) {
    // Start from values unlike every preset, so each field shows its write.
    Editor run(WithValues(dvtest::SampleBytes(), std::vector<std::int64_t>(11, 7)));
    run.host.PressAll(Pick(c.item));
    run.host.PressAll(Pick(15));
    EXPECT_EQ(run.Go(), 0) << c.item;
    EXPECT_TRUE(SameBytes(run.File(), Saved(run.start, c.values))) << "preset item " << c.item;
  }
}

TEST(ProgramRun, SameValueStillCountsAsAChange) {
  Editor run;
  run.host.PressAll(Pick(1));
  run.host.Type("0\r");  // armour was 0
  run.host.Press(kEsc);
  run.host.Press(kEnter);
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(run.host.frames.size(), 4u);
  EXPECT_TRUE(SameBytes(run.File(), Saved(run.start, kSampleValues)));
}

}  // namespace
}  // namespace dv
