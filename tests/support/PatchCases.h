// Patches as users write them, each with what import makes of it: the
// values written or the refusal, the lines it notes, and the lines that
// chocolate-doom warns on. The clients' tests load the same patches.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dvtest {

// One row of the table below, filled by position. notes and warns have the same type, so swapping
// them in a row still compiles and just makes the expectations wrong. A new member belongs at the
// end with a default, as chocolateTakes is, or the existing rows shift.
struct PatchCase {
  const char* what;
  // The whole file as raw bytes, zero bytes and odd line ends included, so its length counts and
  // not a terminating zero.
  std::string text;
  // By short names: H, B (the Misc pair), A0max ... A3per.
  std::map<std::string, long long> values;
  // Matched as a part, so a row can quote as much as it cares about: "outside 0 to 200" is enough
  // for a health of 201, while hex_value also pins the line number and the quoted line. Rows with
  // a refusal list no values.
  const char* refusal;     // part of the refusal; nullptr when it is applied
  std::vector<int> notes;  // the lines with a note; 0 for the patch as a whole
  std::vector<int> warns;  // the lines chocolate-doom warns on
  bool chocolateTakes = true;
};

// Four lines: the header, the version and format, a blank.
inline const std::string kHead = "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\n";

// Inline, so that all sources including this header share one table. The literal suffix is brought
// in inside the function to keep it out of the includers' scope.
inline const std::vector<PatchCase>& PatchCases() {
  using std::string_literals::operator""s;
  static const std::vector<PatchCase> cases = {
      {"blocks_without_blank_lines",
       kHead + "Ammo 0\nMax ammo = 55\nAmmo 1\nMax ammo = 77\nMisc 0\nInitial Health = 150\n",
       {{"A0max", 77}},
       nullptr,
       {7, 9, 10},
       {7, 9, 10}},
      {"misc_inside_a_thing",
       kHead + "Thing 1 (Player)\nHit points = 100\nMisc 0\nInitial Health = 150\n",
       {},
       "it sets none of the ten values",
       {7, 8},
       {7, 8}},
      {"rest_of_the_value",
       kHead + "Misc 0\nInitial Health = 150 # more\nInitial Bullets = 150%\n\nAmmo 0\nMax ammo = 150\0\n"s,
       {{"H", 150}, {"B", 150}, {"A0max", 150}},
       nullptr,
       {6, 7, 10},
       {}},
      {"a_nul_inside_the_number",
       kHead + "Ammo 0\nMax ammo = 15\0"
               "0\n"s,
       {{"A0max", 150}},
       nullptr,
       {6},
       {}},
      {"line_without_equals", kHead + "Misc 0\nsomething\nInitial Health = 5\n", {{"H", 5}}, nullptr, {6}, {6}},
      {"nul_padding", kHead + "Ammo 2\nMax ammo = 5\n\0\0\0\0"s, {{"A2max", 5}}, nullptr, {}, {}},
      {"dos_end_after_a_blank_line", kHead + "Ammo 2\nMax ammo = 5\n\n\x1A", {{"A2max", 5}}, nullptr, {}, {}},
      // chocolate-doom reads the byte as a line of the block.
      {"dos_end_after_the_last_field", kHead + "Ammo 2\nMax ammo = 5\n\x1A", {{"A2max", 5}}, nullptr, {7}, {7}},
      {"hex_ammo_number", kHead + "Ammo 0x1\nMax ammo = 5\n", {{"A1max", 5}}, nullptr, {}, {}},
      {"no_header", "Misc 0\nInitial Health = 5\n", {{"H", 5}}, nullptr, {1}, {}, false},
      {"header_with_a_trailing_blank",
       "Patch File for DeHackEd v3.0 \n\nMisc 0\nInitial Health = 5\n",
       {{"H", 5}},
       nullptr,
       {1},
       {},
       false},
      {"header_v3_1",
       "Patch File for DeHackEd v3.1\n\nMisc 0\nInitial Health = 5\n",
       {{"H", 5}},
       nullptr,
       {1},
       {},
       false},
      {"header_after_a_byte_order_mark",
       "\xEF\xBB\xBFPatch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n",
       {{"H", 5}},
       nullptr,
       {1},
       {},
       false},
      {"header_v2_3", "Patch File for DeHackEd v2.3\n\nMisc 0\nInitial Health = 5\n", {{"H", 5}}, nullptr, {}, {}},
      {"block_names_in_other_case",
       kHead + "AMMO 1\nMax ammo = 5\n\nammo 2\nPer ammo = 6\n\nMISC 0\nInitial Health = 7\n",
       {{"H", 7}},
       nullptr,
       {5, 6, 8, 9},
       {5, 8}},
      {"octal_looking", kHead + "Misc 0\nInitial Health = 0150\n", {{"H", 150}}, nullptr, {6}, {}},
      {"blanks_around_equals",
       kHead + "Misc 0\nInitial Health=150\nInitial Bullets  = 20\nInitial Bullets\t= 30\n",
       {{"H", 150}, {"B", 30}},
       nullptr,
       {6, 7},
       {}},
      {"indented_fields_and_headers",
       kHead +
           "Misc 0\n  Initial Health = 150\nInitial Bullets = 20\n\n Ammo 1\nMax ammo = 5\n\n\tAmmo 2\nMax ammo = 6\n",
       {{"H", 150}, {"B", 20}, {"A1max", 5}, {"A2max", 6}},
       nullptr,
       {6, 7, 9, 10, 12, 13},
       {}},
      {"a_line_holding_a_tab", kHead + "Ammo 3\nMax ammo = 7\n\t\nPer ammo = 8\n", {{"A3max", 7}}, nullptr, {7, 8}, {}},
      {"include", kHead + "INCLUDE other.deh\n\nMisc 0\nInitial Health = 5\n", {{"H", 5}}, nullptr, {5}, {}},
      {"cr_only_line_ends",
       "Patch File for DeHackEd v3.0\r\rMisc 0\rInitial Health = 5\r",
       {},
       "CR-only line ends",
       {},
       {},
       false},
      {"crlf_line_ends",
       "Patch File for DeHackEd v3.0\r\n\r\nMisc 0\r\nInitial Health = 5\r\n",
       {{"H", 5}},
       nullptr,
       {},
       {}},
      {"no_values", kHead + "Misc 0\nMax Health = 300\n", {}, "it sets none of the ten values", {6}, {}},
      {"other_blocks_and_fields",
       kHead + "Thing 1 (Player)\nHit points = 50\n\nMisc 0\nMax Health = 300\nInitial Bullets = +7\nBogus = 1\n\n"
               "Ammo 4\nMax ammo = 9\n\nMax ammo = 9\n",
       {{"B", 7}},
       nullptr,
       {9, 11, 13, 14, 16},
       {11, 13}},
      {"number_then_letters",
       kHead + "Ammo 1\nPer ammo = 1e3\nMax ammo = 12.5\n",
       {{"A1per", 1}, {"A1max", 12}},
       nullptr,
       {6, 7},
       {}},
      // The old and new text of a Text block are raw characters, lines and all.
      {"text_holding_fields",
       kHead + "Text 21 21\nInitial Health = 150\nInitial Health = 160\n\nMisc 0\nInitial Health = 5\n",
       {{"H", 5}},
       nullptr,
       {},
       {}},
      {"text_longer_than_the_dos_game_holds",
       kHead + "Text 4 9\nSPOSNEWSPRITE\n\nMisc 0\nInitial Health = 5\n",
       {{"H", 5}},
       nullptr,
       {0},
       {},
       false},
      // Refused: nothing is written.
      {"hex_value",
       kHead + "Ammo 1\nMax ammo = 0x96\n",
       {},
       "6: \"Max ammo = 0x96\": \"0x96\" is a hex number",
       {},
       {}},
      {"hex_value_upper", kHead + "Ammo 1\nMax ammo = 0X1F\n", {}, "is a hex number", {}, {}},
      {"no_digits", kHead + "Ammo 1\nMax ammo = abc\n", {}, "\"abc\" holds no number", {}, {}},
      {"nothing_after_equals", kHead + "Ammo 1\nPer ammo =\n", {}, "nothing follows \"=\"", {}, {}},
      {"sign_only", kHead + "Ammo 1\nPer ammo = -\n", {}, "holds no number", {}, {}},
      {"health_above_range", kHead + "Misc 0\nInitial Health = 201\n", {}, "outside 0 to 200", {}, {}},
      {"negative", kHead + "Ammo 3\nPer ammo = -1\n", {}, "outside 0 to 1000000", {}, {}},
      {"huge", kHead + "Ammo 3\nPer ammo = 99999999999999999999999\n", {}, "outside 0 to 1000000", {}, {}},
      {"empty", "", {}, "not a patch: the file is empty", {}, {}, false},
      {"binary", std::string("MZ\x90\0\x03\0", 6), {}, "not a patch", {}, {}, false},
  };
  // The table is built on the first call and lives until the program ends, so references and the
  // refusal pointers taken from it stay valid across tests.
  return cases;
}

}  // namespace dvtest
