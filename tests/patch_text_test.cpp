// The text patch in memory: what a reading takes, passes over and refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "patch/PatchText.h"

namespace dv::patch {
namespace {

// The ten in panel order, armour left out: health, initial bullets, then
// maximum and per item for bullets, shells, rockets, cells.
std::vector<std::optional<std::int32_t>> TenOf(const PatchReading& r) {
  std::vector<std::optional<std::int32_t>> ten;
  for (std::size_t i = 1; i < r.values.size(); ++i) ten.push_back(r.values[i]);
  return ten;
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

TEST(PatchText, ALenientPatchSetsAllTenAndListsWhatItPassedOver) {
  const std::vector<std::string> lines = {
      "\xEF\xBB\xBFPatch File for DeHackEd v3.0",  // 1
      "# a comment",                               // 2
      "Doom version = 19",                         // 3
      "Patch format = 6",                          // 4
      "",                                          // 5
      "Thing 1 (Player)",                          // 6
      "Hit points = 50",                           // 7
      "",                                          // 8
      "Text 13 14",                                // 9
      "Max ammo = 1",                              // 10: the old text, 13 characters with the line break
      "Per ammo = 99",                             // 11: the new text, 14 characters
      "",                                          // 12
      "mISC 0",                                    // 13
      "  INITIAL HEALTH   =  150  ",               // 14
      "initial bullets = 0",                       // 15
      "# armour has no field",                     // 16
      "Max Health = 300",                          // 17
      "",                                          // 18
      "AMMO 0 (Bullets)",                          // 19
      "max AMMO = 1000000",                        // 20
      "Per Ammo = 1",                              // 21
      "Ammo 1 (Shells)",                           // 22: a block may follow without a blank line
      "Max ammo = 2",                              // 23
      "Per ammo = 3",                              // 24
      "",                                          // 25
      "[STRINGS]",                                 // 26
      "GOTARMOR = Picked up the armor.",           // 27
      "",                                          // 28
      "Ammo 2",                                    // 29
      "Max ammo = 4",                              // 30
      "Per ammo = 5",                              // 31
      "",                                          // 32
      "Ammo 3",                                    // 33
      "Max ammo = 6",                              // 34
      "Per ammo = +7",                             // 35
      "",                                          // 36
      "Ammo 4",                                    // 37
      "Max ammo = 8",                              // 38
      "",                                          // 39
      "Max ammo = 9",                              // 40: no block after a blank line
  };
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end.size() == 2 ? "CR LF" : "LF");
    PatchReading r = ReadPatch(Lines(lines, end));
    if (r.refusal) {
      ADD_FAILURE() << r.refusal->line << ": " << r.refusal->text;
      continue;
    }
    // Panel order: health, bullets; max/item bullets, shells, rockets, cells.
    std::vector<std::optional<std::int32_t>> want = {150, 0, 1000000, 1, 2, 3, 6, 7, 4, 5};
    EXPECT_EQ(TenOf(r), want);
    EXPECT_FALSE(r.values[0]);  // armour
    std::vector<std::string> ignored;
    for (const auto& n : r.ignored) ignored.push_back(std::to_string(n.line) + " " + n.text);
    EXPECT_EQ(ignored, (std::vector<std::string>{
                           "7 \"Hit points\" in \"Thing 1 (Player)\"",
                           "17 \"Max Health\" in Misc",
                           "27 \"GOTARMOR\" in \"[STRINGS]\"",
                           "38 \"Max ammo\" in \"Ammo 4\"",
                           "40 \"Max ammo\" outside any block",
                       }));
  }
}

TEST(PatchText, ThePatchLeavesUnsetValuesAsTheyWere) {
  PatchReading r = ReadPatch("Patch File for DeHackEd v3.0\nAmmo 2\nPer ammo = 77\n");
  ASSERT_FALSE(r.refusal);
  GameValues before{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  GameValues want = before;
  want[ValueId::ItemCells] = 77;
  EXPECT_EQ(Applied(r, before), want);
}

struct Refusal {
  const char* what;
  std::string text;
  int line;
  const char* says;
};

class PatchRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PatchRefusal, NamesTheLineAndSetsNothing) {
  const Refusal& c = GetParam();
  PatchReading r = ReadPatch(c.text);
  ASSERT_TRUE(r.refusal) << c.what;
  EXPECT_EQ(r.refusal->line, c.line) << c.what;
  EXPECT_NE(r.refusal->text.find(c.says), std::string::npos) << c.what << ": " << r.refusal->text;
  for (const auto& v : r.values) EXPECT_FALSE(v) << c.what;
}

const std::string kHead = "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchRefusal,
    ::testing::Values(
        Refusal{"empty", "", 1, "not a patch"}, Refusal{"binary", std::string("MZ\x90\0\x03\0", 6), 1, "not a patch"},
        Refusal{"no header", "Misc 0\nInitial Health = 100\n", 1, "not a patch"},
        Refusal{"header not first", "# comment\n" + kHead, 1, "not a patch"},
        Refusal{"fraction", kHead + "Misc 0\nInitial Health = 12.5\n", 6, "not a whole number"},
        Refusal{"word", kHead + "Ammo 1\nMax ammo = many\n", 6, "not a whole number"},
        Refusal{"hex", kHead + "Ammo 1\nMax ammo = 0x10\n", 6, "not a whole number"},
        Refusal{"empty value", kHead + "Ammo 1\nPer ammo =\n", 6, "not a whole number"},
        Refusal{"sign only", kHead + "Ammo 1\nPer ammo = -\n", 6, "not a whole number"},
        Refusal{"health above", kHead + "Misc 0\nInitial Health = 201\n", 6, "outside 0 to 200"},
        Refusal{"health below", kHead + "Misc 0\nInitial Health = -1\n", 6, "outside 0 to 200"},
        Refusal{"ammo above", kHead + "Ammo 3\nMax ammo = 1000001\n", 6, "outside 0 to 1000000"},
        Refusal{"huge", kHead + "Ammo 3\nPer ammo = 99999999999999999999999\n", 6, "outside 0 to 1000000"},
        Refusal{"after good lines", kHead + "Misc 0\nInitial Health = 5\n\nAmmo 0\nMax ammo = -5\n", 9, "outside"},
        Refusal{"not a field", kHead + "Misc 0\nInitial Health 100\n", 6, "not a field"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A value table of the ten fields read back as written, range ends included.
TEST(PatchText, WhatIsWrittenReadsBackTheSame) {
  const GameValues cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {200, 200, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
      {7, 199, 1, 2, 3, 4, 5, 6, 7, 8, 9},
  };
  for (const GameValues& values : cases) {
    PatchReading r = ReadPatch(WritePatch(values, "DOOM.EXE", "1"));
    if (r.refusal) {
      ADD_FAILURE() << r.refusal->text;
      continue;
    }
    EXPECT_TRUE(r.ignored.empty());
    GameValues back = Applied(r, GameValues{});
    back[ValueId::InitialArmor] = values[ValueId::InitialArmor];
    EXPECT_EQ(back, values);
  }
}

TEST(PatchText, TheArmourIsOnlyAComment) {
  GameValues values;
  values[ValueId::InitialArmor] = 123;
  std::string text = WritePatch(values, "DOOM.EXE", "1");
  EXPECT_NE(text.find("\n# Initial armor 123: this format has no field for it"), std::string::npos) << text;
  EXPECT_FALSE(ReadPatch(text).values[0]);
}

}  // namespace
}  // namespace dv::patch
