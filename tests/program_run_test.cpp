// Whole runs of the editor in-process on the memory host: the screens the user
// sees at each wait for a key, the bytes of DOOM.EXE afterwards, the exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/MemoryHost.h"
#include "program/Program.h"
#include "support/KnownValues.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;

using dvtest::kDown;
using dvtest::kEnter;
using dvtest::kEsc;
using dvtest::kUp;
using dvtest::Pick;
using dvtest::Saved;
using dvtest::Typed;
using dvtest::WithValues;

// Entry n - 1 belongs to menu item n: the tests below edit item 6 through values[5] and item 2
// through edited[1].
const std::vector<std::int64_t> kSampleValues = dvtest::SampleValues();

::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
  // Sizes must agree before the loop, which indexes both vectors with one counter. Only the first
  // difference is reported.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.size() << ", want " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure()
             << "first difference at offset " << i << ": " << int{got[i]} << ", want " << int{want[i]};
  return ::testing::AssertionSuccess();
}

// One run of the editor on a DOOM.EXE in a directory of its own. Queue every key on host before
// calling Go, which runs the program to its end; afterwards host.frames holds one screen for each
// wait, and File() is compared with start or with bytes derived from it.
struct Editor {
  explicit Editor(const Bytes& bytes = dvtest::SampleBytes()) : start(bytes) {
    dvtest::WriteBytes(dir.file("DOOM.EXE"), bytes);
  }
  // Returns the exit code. A script that runs out while the editor still waits ends as a hang-up
  // with 129, so a 0 also shows that the queued keys were enough.
  int Go() { return RunProgram(host, dir.path()); }
  Bytes File() const { return dvtest::ReadBytes(dir.file("DOOM.EXE")); }

  dvtest::TempDir dir;
  MemoryHost host;
  Bytes start;
};

// The part of the screen the editor draws on (rows 1-32, columns 1-52 unless
// asked for less), with the cursor. Outside that part everything must be
// black on black; a smaller part is not checked beyond.
std::string Screen(const MemoryHost::Frame& frame, int lastRow = 32, int lastColumn = 52) {
  std::string dump = dvtest::DumpScreen(frame.cells, 1, lastRow, 1, lastColumn);
  // The cursor's place and shape are part of the text, so a golden fails on a wrong cursor even
  // when every cell matches.
  dump += "cursor " + std::to_string(frame.cursor.column) + "," + std::to_string(frame.cursor.row) +
          (frame.cursor.visible ? (frame.cursor.shape == CursorShape::Underline ? " underline" : " half block")
                                : " hidden") +
          "\n";
  // The panel cases pass 13 and 42 and return here, which keeps the menu out of their goldens.
  if (lastRow < 32 || lastColumn < 52) return dump;
  // Attribute 0 is black on black; the character in such a cell is not looked at. The first
  // offending cell adds a line to the dump, which then no longer matches its golden.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if ((r > lastRow || c > lastColumn) && frame.cells[CellIndex(c, r)].attr != 0)
        return dump + "not black outside: column " + std::to_string(c) + ", row " + std::to_string(r) + "\n";
  return dump;
}

// The golden's name is also the test's name suffix, so it may hold only letters, digits and
// underscores.
struct ScreenCase {
  const char* golden;
  std::vector<std::int64_t> values;
  int lastRow, lastColumn;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.golden; }

// The first with the menu; the others only the panel.
class MainScreen : public ::testing::TestWithParam<ScreenCase> {};

// The values are patched in before the run, so run.start already holds them. A lone Esc with
// nothing changed ends the run after one wait and must leave the file alone.
TEST_P(MainScreen, ShowsThePanelAndTheMenu) {
  const ScreenCase& c = GetParam();
  Editor run(WithValues(dvtest::SampleBytes(), c.values));
  run.host.Press(kEsc);
  EXPECT_EQ(run.Go(), 0);
  ASSERT_EQ(run.host.frames.size(), 1u);
  EXPECT_TRUE(dvtest::MatchesGolden(Screen(run.host.frames[0], c.lastRow, c.lastColumn), c.golden));
  EXPECT_TRUE(SameBytes(run.File(), run.start));
}

// The widest case mixes the ends of the 16-bit and 32-bit signed ranges, up to the 11 characters
// of -2147483648, with short values.
INSTANTIATE_TEST_SUITE_P(
    ProgramRun, MainScreen,
    ::testing::Values(
        ScreenCase{"main_screen_sample", kSampleValues, 32, 52},
        ScreenCase{"panel_zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 13, 42},
        ScreenCase{"panel_negatives", {-1, -200, -5, -1000000, -7, -12345678, -99, -100000, -1, -300, -20}, 13, 42},
        ScreenCase{"panel_widest",
                   {-32768, 32767, -2147483648LL, 2147483647, -2147483648LL, 0, -2147483648LL, 1, -1, 1000000000,
                    -2147483648LL},
                   13,
                   42}),
    [](const auto& info) { return std::string(info.param.golden); });

TEST(ProgramRun, EntryDialogsInvalidEntryAndRedo) {
  {  // integer variant on item 1, then an entry above the range
    // Each Pick or Type call is one batch and answers one wait. The frames are 0 the menu, 1 the
    // dialog, 2 the refusal of 201, 3 the dialog again after the space, and 4 the menu once 7 is
    // accepted.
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
    // No key is awaited after the bad line: the entry is asked again at once and 7 answers it,
    // hence four frames and not five.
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
  // The preset counts as a change, so the first Esc brings up the question in frame 2; the second
  // Esc leaves without saving.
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
  // The frames are the menu, the dialog, the menu with the new value, and the exit question.
  Editor run;
  run.host.PressAll(Pick(6));
  run.host.Type("75\r");
  run.host.Press(kEsc);
  run.host.Press(kEnter);
  EXPECT_EQ(run.Go(), 0);
  ASSERT_EQ(run.host.frames.size(), 4u);
  EXPECT_EQ(dvtest::RowText(run.host.frames[2].cells, 7, 2, 23), "MAX SHELLS     :  75  ");
  Bytes file = run.File();
  const auto at = [&](std::size_t offset, std::size_t count) {
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(offset + count));
  };
  // 75 is 0x4B, stored low byte first in four bytes. This check and the next spell out their
  // bytes, so they don't lean on Saved as the whole-file comparison does.
  EXPECT_EQ(at(dvtest::Known("MaxShells").offset, 4), (Bytes{0x4B, 0x00, 0x00, 0x00}));
  EXPECT_EQ(at(dvtest::kFixedBytesOffset, 6), (Bytes{0x00, 0xC7, 0x45, 0x2E, 0x00, 0x00}));
  auto values = kSampleValues;
  values[5] = 75;
  EXPECT_TRUE(SameBytes(file, Saved(run.start, values)));
}

// Each inner vector of batches answers one wait, so waits equals the number of batches. values
// matters only when written is true.
struct EndCase {
  const char* name;
  std::vector<std::vector<Key>> batches;
  bool written;
  std::vector<std::int64_t> values;
  std::size_t waits;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WaysToEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(WaysToEnd, WriteOnlyWhenAsked) {
  const EndCase& c = GetParam();
  Editor run;
  for (const auto& batch : c.batches) run.host.PressAll(batch);
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(run.host.frames.size(), c.waits);  // no question where none belongs
  // Keys left over would mean the run ended before the last batch was asked for.
  EXPECT_EQ(run.host.KeysLeft(), 0u);
  EXPECT_TRUE(SameBytes(run.File(), c.written ? Saved(run.start, c.values) : run.start));
}

std::vector<std::int64_t> HealthEdited() {
  auto edited = kSampleValues;
  edited[1] = 150;  // INITIAL HEALTH
  return edited;
}

// Up from the first item wraps to the last: one Up reaches item 16 and two reach item 15. Item 15
// writes even without a change, and item 16 drops a change without asking.
INSTANTIATE_TEST_SUITE_P(
    ProgramRun, WaysToEnd,
    ::testing::Values(EndCase{"EscWithoutChanges", {{kEsc}}, false, {}, 1},
                      EndCase{"EscSaveChanges", {Pick(2), Typed("150\r"), {kEsc}, {kEnter}}, true, HealthEdited(), 4},
                      EndCase{"EscDiscardChanges", {Pick(2), Typed("150\r"), {kEsc}, {kDown, kEnter}}, false, {}, 4},
                      EndCase{"EscEsc", {Pick(2), Typed("150\r"), {kEsc}, {kEsc}}, false, {}, 4},
                      EndCase{"Item15WithoutChanges", {{kUp, kUp, kEnter}}, true, kSampleValues, 1},
                      EndCase{"Item16AfterAChange", {Pick(2), Typed("150\r"), {kUp, kEnter}}, false, {}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Each preset item, then save: every field as the tests' table has it.
class PresetItem : public ::testing::TestWithParam<int> {};

TEST_P(PresetItem, SavesItsColumn) {
  const int preset = GetParam();
  std::vector<std::int64_t> values;
  for (const dvtest::KnownValue& known : dvtest::kKnownValues)
    values.push_back(known.presets[static_cast<std::size_t>(preset)]);
  // Start from values unlike every preset, so each field shows its write.
  Editor run(WithValues(dvtest::SampleBytes(), std::vector<std::int64_t>(11, 7)));
  // Presets 0, 1 and 2 are menu items 12, 13 and 14; item 15 then saves and ends the run with no
  // question.
  run.host.PressAll(Pick(12 + preset));
  run.host.PressAll(Pick(15));
  EXPECT_EQ(run.Go(), 0);
  EXPECT_TRUE(SameBytes(run.File(), Saved(run.start, values)));
}

INSTANTIATE_TEST_SUITE_P(ProgramRun, PresetItem, ::testing::Values(0, 1, 2), [](const auto& info) {
  return std::string(info.param == 0 ? "DefaultValues" : info.param == 1 ? "SuperValues" : "ToughValues");
});

// The fourth frame is the proof: it is the exit question, which Esc skips when nothing counts as
// changed.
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
