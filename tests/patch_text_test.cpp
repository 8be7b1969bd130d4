// The text patch in memory: what a reading takes, passes over and refuses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "patch/PatchEscape.h"
#include "patch/PatchText.h"
#include "patch/PortReading.h"
#include "support/PatchCases.h"

namespace dv::patch {
namespace {

// The values a reading sets, by the table's short names.
template <typename Values>
std::map<std::string, long long> Named(const Values& values) {
  // Values left unset are omitted from the map, so a case can tell a field the patch never set
  // from one it set to 0.
  std::map<std::string, long long> named;
  for (const PatchField& f : kPatchFields) {
    const auto& v = values[static_cast<std::size_t>(f.value)];
    if (!v) continue;
    // Misc fields become "H" for Initial Health and "B" for the other. Any other block is keyed by
    // its number and field, so Per ammo of Ammo 2 is "A2per" and Max ammo of Ammo 1 is "A1max".
    std::string name = f.block == "Misc" ? std::string(f.name == "Initial Health" ? "H" : "B")
                                         : "A" + std::to_string(f.number) + (f.name == "Max ammo" ? "max" : "per");
    named[name] = *v;
  }
  return named;
}

// Has no state of its own: each table case is handed in as the parameter and runs as a separate
// test.
class PatchTable : public ::testing::TestWithParam<dvtest::PatchCase> {};

TEST_P(PatchTable, ReadsAsThePortsReadIt) {
  const dvtest::PatchCase& c = GetParam();
  PatchReading r = ReadPatch(c.text);
  // The line numbers are compared as an ordered list, so an extra note, a repeated one or a
  // changed order fails the case. The note texts are gathered only to explain a failure.
  std::vector<int> noted;
  std::string notes;
  for (const auto& n : r.notes) {
    noted.push_back(n.line);
    notes += std::to_string(n.line) + ": " + n.text + "\n";
  }
  EXPECT_EQ(noted, c.notes) << notes;
  EXPECT_EQ(Named(r.values), c.values) << notes;
  // A case lists only the ports that differ. A port without an entry must have read exactly the
  // values of the reading taken.
  for (std::size_t port = 0; port < r.ports.size(); ++port) {
    std::map<std::string, long long> read = Named(r.ports[port].values);
    // A port that stops gets the extra key "stops", so a case must state that as part of what the
    // port reads. Without it, a port that gave up could pass as one that read the same values to
    // the end.
    if (r.ports[port].stops) read["stops"] = 1;
    const auto other = c.ports.find(static_cast<int>(port));
    EXPECT_EQ(read, other == c.ports.end() ? c.values : other->second) << kPortNames[port] << "\n" << notes;
  }
  // The port taken is compared only when the case expects no refusal.
  if (!c.refusal) {
    EXPECT_EQ(r.port, c.port) << notes;
  }
  if (c.refusal) {
    // ASSERT leaves the test here if there is no refusal, before the next line dereferences it.
    ASSERT_TRUE(r.refusal) << notes;
    std::string refusal = std::to_string(r.refusal->line) + ": " + r.refusal->text;
    // The expected text need only occur somewhere in "line: text", so a case may give the line
    // number, part of the wording or both.
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  } else {
    // The message is evaluated only if the check fails, so an empty refusal is not dereferenced.
    EXPECT_FALSE(r.refusal) << r.refusal->text;
  }
  // What import prints comes from the patch: every byte of it that is not
  // printable ASCII reaches the terminal escaped (the table holds no UTF-8).
  for (const auto& n : r.notes)
    for (char ch : n.text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << n.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchTable, ::testing::ValuesIn(dvtest::PatchCases()),
                         [](const ::testing::TestParamInfo<dvtest::PatchCase>& info) {
                           // These become test names, so each must be unique and hold only
                           // letters, digits and underscores.
                           return std::string(info.param.what);
                         });

TEST(PatchText, NotesSayWhichPortsReadALineOtherwiseAndHow) {
  PatchReading r = ReadPatch(dvtest::kHead + "Misc 0\nInitial Health = 0150\nInitial Bullets=20\n\nAMMO 1\n");
  std::vector<std::string> notes;
  for (const auto& n : r.notes) notes.push_back(std::to_string(n.line) + " " + n.text);
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                "6 \"Initial Health = 0150\": chocolate-doom and crispy-doom set Initial Health to 150; "
                "dsda-doom and woof set Initial Health to 104 (read as octal); import takes chocolate-doom's",
                "7 \"Initial Bullets=20\": chocolate-doom and crispy-doom set Initial Bullets to 20; dsda-doom "
                "and woof pass over it (Misc has no field \"Initial Bullet\"); import takes chocolate-doom's",
                "9 \"AMMO 1\": chocolate-doom and crispy-doom skip the block (it wants \"Ammo\" spelt so, then a "
                "number); dsda-doom and woof open Ammo 1",
            }));
  // This header makes port 0 refuse the patch, so the reading taken moves on to port 1.
  r = ReadPatch("Patch File for DeHackEd v3.1\nMisc 0\nInitial Health = 5\n");
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].text,
            "\"Patch File for DeHackEd v3.1\": chocolate-doom refuses the whole patch with \"This is not a valid "
            "dehacked patch file!\"; crispy-doom, dsda-doom and woof pass over it; import takes crispy-doom's reading, "
            "which applies it");
  EXPECT_EQ(r.port, 1);
  // The counts split the next line into SPOS (4 characters) and NEWSPRITE (9), a replacement
  // longer than the text it replaces.
  const std::string longText = "Text 4 9\nSPOSNEWSPRITE\n\nMisc 0\nInitial Health = 5\n";
  r = ReadPatch(dvtest::kHead + longText);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].text,
            "\"Text 4 9\": chocolate-doom refuses the whole patch with \"Replacement string is longer than the "
            "maximum possible in doom.exe\"; crispy-doom, dsda-doom and woof open \"Text 4 9\"; import takes "
            "crispy-doom's reading, which applies it");
  // The same text again, but this comment line lets port 0 accept the long replacement, so no port
  // differs and port 0 is taken.
  r = ReadPatch(dvtest::kHead + "# *allow-long-strings*\n" + longText);
  EXPECT_TRUE(r.notes.empty()) << r.notes[0].text;
  EXPECT_EQ(r.port, 0);
}

// Import reads no patch that a patch names. Where the reading taken would
// read one, the note says that what it sets is not written; where the
// reading taken passes over the line, there is nothing to add.
TEST(PatchText, AnIncludeFollowedByTheReadingTakenIsSaidNotRead) {
  PatchReading r = ReadPatch("Misc 0\nInitial Health = 55\n\nINCLUDE other.deh\n");
  EXPECT_EQ(r.port, 1);
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[1].line, 4);
  EXPECT_EQ(r.notes[1].text,
            "\"INCLUDE other.deh\": crispy-doom, dsda-doom and woof read the patch it names; import does not read "
            "it, so nothing it sets is written");
  // With the head in place port 0 is taken, and it passes over the include, so the note ends
  // without the remark about import.
  r = ReadPatch(dvtest::kHead + "INCLUDE other.deh\n\nMisc 0\nInitial Health = 55\n");
  EXPECT_EQ(r.port, 0);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].text,
            "\"INCLUDE other.deh\": chocolate-doom passes over it; crispy-doom, dsda-doom and woof read the patch it "
            "names");
}

// Ports that all pass over a line are named apart where they do so for
// different reasons: each note is true of every port it names.
TEST(PatchText, NotesNameApartPortsThatPassOverALineForOtherReasons) {
  PatchReading r = ReadPatch(dvtest::kHead + "[HELPER]\nInitial Health = 55\n\nMisc 0\nMax ammo=5\n");
  std::vector<std::string> notes;
  for (const auto& n : r.notes) notes.push_back(std::to_string(n.line) + " " + n.text);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "6 \"Initial Health = 55\": chocolate-doom, crispy-doom and woof pass over it (it is outside "
                       "any block); dsda-doom reads it as part of \"[HELPER]\"",
                       "9 \"Max ammo=5\": chocolate-doom and crispy-doom pass over it (Misc has no field \"Max "
                       "ammo\"); dsda-doom and woof pass over it (Misc has no field \"Max amm\")",
                   }));
}

TEST(PatchText, EscapedKeepsPrintableTextAndWritesOtherBytesInHex) {
  // Some literals are broken after a hex escape because the escape would otherwise swallow
  // following hex digits, such as the 2 of "2J". A sequence that is escaped has all its bytes
  // escaped, so C2 9B gives two escapes. The last case passes its length, since a plain literal
  // would end at the zero byte.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ASCII ~!", "plain ASCII ~!"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é € 😀
      {"\x1B[2J\x07\x7F", "\\x1B[2J\\x07\\x7F"},
      {"\x9B"
       "2J",
       "\\x9B2J"},  // C1 as a raw byte
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},                                       // C1 in UTF-8
      {"\xFF\xFE\xC3", "\\xFF\\xFE\\xC3"},                    // not UTF-8; cut short
      {"\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},  // overlong, a surrogate
      {"\xE2\x80\xAE"
       "abc\xEF\xBB\xBF",
       "\\xE2\\x80\\xAEabc\\xEF\\xBB\\xBF"},  // reordering, BOM
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.in), c.out) << c.out;
  // Quoted cuts long text: of 70 characters 60 remain, followed by three dots inside the quotes.
  EXPECT_EQ(Quoted(std::string(70, 'x')), "\"" + std::string(60, 'x') + "...\"");
}

TEST(PatchText, ThePatchLeavesUnsetValuesAsTheyWere) {
  PatchReading r = ReadPatch("Patch File for DeHackEd v3.0\n\nAmmo 2\nPer ammo = 77\n");
  ASSERT_FALSE(r.refusal);
  // Eleven different numbers, so a value written to the wrong place shows up in the comparison.
  GameValues before{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  GameValues want = before;
  want[ValueId::ItemCells] = 77;
  EXPECT_EQ(Applied(r, before), want);
}

// A value table of the ten fields read back as written, range ends included.
TEST(PatchText, WhatIsWrittenReadsBackTheSame) {
  // The first two rows are the low and high ends. The third mixes mostly different numbers, so
  // that two fields swapped between writing and reading are noticed.
  const GameValues cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {200, 200, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
      {7, 199, 1, 2, 3, 4, 5, 6, 7, 8, 9},
  };
  for (const GameValues& values : cases) {
    PatchReading r = ReadPatch(WritePatch(values, "DOOM.EXE", "1"));
    // Adds a failure and moves on rather than asserting, so one refused table does not keep the
    // others from running.
    if (r.refusal) {
      ADD_FAILURE() << r.refusal->text;
      continue;
    }
    EXPECT_TRUE(r.notes.empty());
    GameValues back = Applied(r, GameValues{});
    // The written patch carries the armour only as a comment, so it cannot come back. Copying it
    // over lets the whole tables be compared.
    back[ValueId::InitialArmor] = values[ValueId::InitialArmor];
    EXPECT_EQ(back, values);
  }
}

TEST(PatchText, TheArmourIsOnlyAComment) {
  GameValues values;
  values[ValueId::InitialArmor] = 123;
  std::string text = WritePatch(values, "DOOM.EXE", "1");
  EXPECT_NE(text.find("\n# Initial armor 123: this format has no field for it"), std::string::npos) << text;
  // The number must appear in the text, yet reading that text back leaves slot 0 unset.
  EXPECT_FALSE(ReadPatch(text).values[0]);
}

}  // namespace
}  // namespace dv::patch
