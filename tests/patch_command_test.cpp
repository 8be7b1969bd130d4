// doomvalues-patch as a user runs it: exit codes, what standard output and
// standard error say, and the bytes of the game file afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory/MemoryHost.h"
#include "program/Program.h"
#include "support/CommandRun.h"
#include "support/EndingSignals.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"
#include "support/TmuxPane.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::array<std::int64_t, 11>;  // panel order

using dvtest::kKnownValues;
using dvtest::Known;

// The save tests take the first preset of each known value to be what the sample file holds:
// HealthFiveSaved changes one entry and expects the other ten unchanged. Filling the array inside
// a lambda lets it be const.
const Values kSampleValues = [] {
  Values values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = kKnownValues[i].presets[0];
  return values;
}();
// Where the ammunition block begins.
constexpr std::size_t kAmmoBlock = Known("MaxBullets").offset;

// All eleven: a value left out of the braces is written as 0.
Bytes WithValues(Bytes bytes, const Values& values) {
  // Entry i goes to the offset and width of kKnownValues[i], so the order of Values must match
  // that table. {5}, for example, sets the armour to 5 and writes 0 over the other ten.
  for (std::size_t i = 0; i < values.size(); ++i)
    dvtest::PutLE(bytes, kKnownValues[i].offset, values[i], kKnownValues[i].bytes);
  return bytes;
}

// What a save of `values` leaves in `bytes`, as the file's layout says.
Bytes Saved(Bytes bytes, const Values& values) {
  // std::copy does not lengthen a vector, so `bytes` must already reach past the fixed bytes. A
  // save writes them even when the patch changes a single value, so an expected file built by
  // WithValues alone would differ.
  std::copy(dvtest::kFixedBytes.begin(), dvtest::kFixedBytes.end(), bytes.begin() + dvtest::kFixedBytesOffset);
  return WithValues(std::move(bytes), values);
}

// The child runs inside `directory`, so relative names such as DOOM.EXE resolve there and the
// tests can compare messages without the temporary path in them. `input` becomes its standard
// input, which import reads when the patch is named "-".
dvtest::CommandResult Patch(const std::vector<std::string>& args, const std::string& directory,
                            const std::string& input = "") {
  dvtest::CommandOptions o;
  o.directory = directory;
  o.input = input;
  return dvtest::RunCommand(DV_PATCH_BINARY, args, o);
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The editor itself, run in memory: each of the ten typed in, then SAVE CHANGES.
Bytes EditorSave(const Bytes& start, const Values& values) {
  // Item n of the panel holds values[n - 1]. Item 1, the armour, is never typed, so `start` must
  // already hold values[0] for the result to match a full set of values.
  const Key down{0, 80}, enter{13, 28};
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), start);
  MemoryHost host;
  host.recordFrames = false;
  auto pick = [&](int item) {
    // The steps are counted from item 1 on each call: item 4 takes three downs and then enter.
    // This relies on the highlight being back on item 1 after a value is entered; otherwise the
    // later picks would land on the wrong lines.
    std::vector<Key> keys(static_cast<std::size_t>(item - 1), down);
    keys.push_back(enter);
    host.PressAll(keys);
  };
  for (int item = 2; item <= 11; ++item) {
    pick(item);
    // The carriage return ends the entry; without it the next pick's keys would arrive while the
    // value is still being typed.
    host.Type(std::to_string(values[static_cast<std::size_t>(item - 1)]) + "\r");
  }
  // Item 15 is SAVE CHANGES. The keys are queued before RunProgram starts, so the editor works
  // through the whole script in one run.
  pick(15);
  EXPECT_EQ(RunProgram(host, dir.path()), 0);
  return dvtest::ReadBytes(dir.file("DOOM.EXE"));
}

// --- The command line -----------------------------------------------------------

struct UsageCase {
  // The arguments after the program's name. Wrapping them in a type of this namespace lets
  // GoogleTest find the PrintTo below by argument-dependent lookup, and a failed case then shows
  // the command as it would be typed.
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << "doomvalues-patch";
  for (const auto& a : c.args) *os << " " << a;
}

class PatchUsage : public ::testing::TestWithParam<UsageCase> {};

// What import says of a save the file system refused, not for a full disk.
constexpr const char* kRefused =
    "not saved: the file is read-only, access is refused, its name now belongs to another file, or the device failed";

// Exit status 2 is for a command line that makes no sense; a command that is understood but fails
// gives 1. The difference matters here, because many of these cases would also fail with 1 if they
// got as far as opening a file.
TEST_P(PatchUsage, IsRefusedWithTheUsageAndTouchesNothing) {
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  // The patch exists so that an import case cannot be turned away because its file is missing. Its
  // one byte is no patch, so a run that wrongly went on to read it would end with 1 instead of 2.
  dvtest::WriteBytes(dir.file("p.deh"), Bytes{'x'});
  dvtest::CommandResult r = Patch(GetParam().args, dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  // The newline before "usage" requires at least one line ahead of it, which --help does not have:
  // there the usage is the very first text.
  EXPECT_NE(r.err.find("\nusage: doomvalues-patch show   [FILE]\n"), std::string::npos) << r.err;
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

// Beside wrong counts and unknown words, the cases pin finer rules: "-" is not accepted as the
// game file, an option after a command is refused, --help takes no argument, and command names are
// matched with their case, so "SHOW" is unknown.
INSTANTIATE_TEST_SUITE_P(Cases, PatchUsage,
                         ::testing::Values(UsageCase{{}}, UsageCase{{"frob"}}, UsageCase{{"show", "a", "b"}},
                                           UsageCase{{"export", "-"}}, UsageCase{{"show", "-v"}}, UsageCase{{"import"}},
                                           UsageCase{{"import", "p.deh", "DOOM.EXE", "x"}},
                                           UsageCase{{"import", "p.deh", "-"}}, UsageCase{{"--help", "show"}},
                                           UsageCase{{"--verbose"}}, UsageCase{{"SHOW"}}));

TEST(PatchCommand, HelpAndVersionGoToStandardOutput) {
  dvtest::TempDir dir;
  dvtest::CommandResult help = Patch({"--help"}, dir.path());
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match at the start alone, so this is a test for a prefix. It gives
  // npos if the text begins with anything else.
  EXPECT_EQ(help.out.rfind("usage: doomvalues-patch show   [FILE]\n", 0), 0u) << help.out;
  dvtest::CommandResult version = Patch({"--version"}, dir.path());
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(std::regex_match(version.out, std::regex("doomvalues-patch [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

// --- show and export ---------------------------------------------------------------

TEST(PatchCommand, ShowListsTheSampleWithThePanelsLabels) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  dvtest::CommandResult r = Patch({"show"}, dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "INITIAL ARMOR  :  0\n"
            "INITIAL HEALTH :  100\n"
            "INITIAL BULLETS:  50\n"
            "MAX BULLETS    :  200\n"
            "ITEM BULLETS   :  10\n"
            "MAX SHELLS     :  50\n"
            "ITEM SHELLS    :  4\n"
            "MAX ROCKETS    :  50\n"
            "ITEM ROCKETS   :  1\n"
            "MAX CELLS      :  300\n"
            "ITEM CELLS     :  20\n");
}

// Each case writes a file, reads the numbers back out of the printed list and checks that show
// left the bytes alone. In the second case the health 0x1234 is stored as 34 12 and the file is
// cut after the 34, so 0x34, or 52, is expected, and 0 for what lies past the end.
TEST(PatchCommand, ShowReadsAsTheEditorReads) {
  struct Case {
    const char* what;
    Bytes bytes;
    Values want;
  } cases[] = {
      {"empty file", {}, {}},
      // Ends after the low byte of the health: the high byte reads as zero.
      {"ends inside a value",
       Cut(WithValues(dvtest::SampleBytes(), {0, 0x1234}), Known("InitialHealth").offset + 1),
       {0, 0x34}},
      {"negatives and widest",
       WithValues(dvtest::SampleBytes(), {-1, -32768, -2147483648LL, 2147483647, -7}),
       {-1, -32768, -2147483648LL, 2147483647, -7}},
  };
  for (const Case& c : cases) {
    dvtest::TempDir dir;
    dvtest::WriteBytes(dir.file("DOOM.EXE"), c.bytes);
    dvtest::CommandResult r = Patch({"show"}, dir.path());
    EXPECT_EQ(r.code, 0) << c.what;
    std::vector<std::int64_t> got;
    std::smatch m;
    // Each round takes the number after a colon and goes on with the text behind it. m.suffix() is
    // made into a new string before `rest` is replaced, which matters because the match points
    // into the old `rest`.
    for (std::string rest = r.out; std::regex_search(rest, m, std::regex(": +(-?[0-9]+)\n")); rest = m.suffix())
      got.push_back(std::stoll(m[1]));
    // Comparing whole vectors also checks the number of lines: a missing or extra value fails even
    // if the others are right.
    EXPECT_EQ(got, std::vector<std::int64_t>(c.want.begin(), c.want.end())) << c.what;
    EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), c.bytes) << c.what;
  }
}

TEST(PatchCommand, ExportOfTheSample) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  dvtest::CommandResult r = Patch({"export"}, dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // The version is replaced before the comparison, so a new release number does not force a new
  // golden file. The rest of the export, comments included, must match exactly.
  std::string versionFree =
      std::regex_replace(r.out, std::regex("doomvalues-patch [0-9.]+ from"), "doomvalues-patch VERSION from");
  EXPECT_TRUE(dvtest::MatchesGolden(versionFree, "patch_export_sample"));
}

// A value out of range does not make export fail. The patch is still written in full to standard
// output, the warning goes to standard error so that it cannot end up inside a redirected patch,
// and the status stays 0.
TEST(PatchCommand, ExportSaysWhichValueImportWouldRefuse) {
  dvtest::TempDir dir;
  Values values = kSampleValues;
  values[9] = -5;  // MAX CELLS
  dvtest::WriteBytes(dir.file("DOOM.EXE"), WithValues(dvtest::SampleBytes(), values));
  dvtest::CommandResult r = Patch({"export", "DOOM.EXE"}, dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "doomvalues-patch: DOOM.EXE: MAX CELLS holds -5, outside 0 to 1000000; import refuses the patch until it "
            "is changed\n");
  // The panel lists rockets before cells, but in a patch Ammo 2 is cells and Ammo 3 is rockets.
  // Entry 9 therefore has to appear under Ammo 2.
  EXPECT_NE(r.out.find("\nAmmo 2 (Cells)\nMax ammo = -5\n"), std::string::npos) << r.out;
}

TEST(PatchCommand, TheDefaultFileIsFoundAsTheEditorFindsIt) {
  {
    dvtest::TempDir dir;  // the one name that matches ignoring case
    // The sample's own armour is 0, so a 5 in the output shows that this file was really read.
    dvtest::WriteBytes(dir.file("doom.exe"), WithValues(dvtest::SampleBytes(), {5}));
    dvtest::CommandResult r = Patch({"show"}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    // The first line is 20 characters long with its newline: a label padded to 15, the colon, two
    // spaces and the digit.
    EXPECT_EQ(r.out.substr(0, 20), "INITIAL ARMOR  :  5\n");
  }
  {
    dvtest::TempDir dir;  // two such names: none is guessed
    dvtest::WriteBytes(dir.file("doom.exe"), dvtest::SampleBytes());
    // Both names must exist side by side, so the temporary directory has to be on a file system
    // that tells upper from lower case.
    dvtest::WriteBytes(dir.file("Doom.Exe"), dvtest::SampleBytes());
    dvtest::CommandResult r = Patch({"show"}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "doomvalues-patch: DOOM.EXE: no such file\n");
  }
}

TEST(PatchCommand, FailuresAreOnePlainLine) {
  dvtest::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
  // Empty, and used in two ways: as a plain file standing where a directory is expected, and as a
  // game file that exists, so that the import cases with an unreadable patch have nothing else to
  // complain about.
  dvtest::WriteBytes(dir.file("afile"), {});
  const std::string good = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n";
  dvtest::WriteBytes(dir.file("good.deh"), Bytes(good.begin(), good.end()));
  // The cases separate causes that look alike. In "sub/x.exe" the directory is missing and the
  // answer is "no such file"; in "afile/x" a file stands in the directory's place and the message
  // speaks of the way to it. For import, trouble with the patch and trouble with the game file
  // each name their own file.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"show"}, "doomvalues-patch: DOOM.EXE: no such file\n"},
      {{"export", "sub/x.exe"}, "doomvalues-patch: sub/x.exe: no such file\n"},
      {{"show", "afile/x"}, "doomvalues-patch: afile/x: no such directory on the way to it\n"},
      {{"show", "adir"}, "doomvalues-patch: adir: cannot be opened: access is refused, or it is not a regular file\n"},
      {{"import", "none.deh", "afile"}, "doomvalues-patch: none.deh: cannot be read: No such file or directory\n"},
      {{"import", "adir", "afile"}, "doomvalues-patch: adir: cannot be read: Is a directory\n"},
      {{"import", "good.deh"}, "doomvalues-patch: DOOM.EXE: no such file\n"},
      {{"import", "good.deh", "adir"},
       "doomvalues-patch: adir: cannot be opened: access is refused, or it is not a regular file\n"},
  };
  for (const Case& c : cases) {
    dvtest::CommandResult r = Patch(c.args, dir.path());
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // The imports that name afile must not have written to it, and the commands that found no
  // DOOM.EXE must not have created one.
  EXPECT_EQ(dvtest::ReadBytes(dir.file("afile")), Bytes{});
  EXPECT_FALSE(std::filesystem::exists(dir.file("DOOM.EXE")));
}

// --- import ------------------------------------------------------------------------

// Export from a file holding `values`, import into a copy of another file:
// the bytes are the editor's own save of those values into that file.
class PatchRoundTrip : public ::testing::TestWithParam<Values> {};

// The armour is the one value that does not travel: a patch carries ten of the eleven. The
// target's armour of 9 must therefore survive whatever the exported file held, 77 or 200 for
// instance.
TEST_P(PatchRoundTrip, ExportThenImportWritesWhatTheEditorsSaveWrites) {
  const Values& values = GetParam();
  dvtest::TempDir from, to;
  dvtest::WriteBytes(from.file("DOOM.EXE"), WithValues(dvtest::SampleBytes(), values));
  dvtest::CommandResult exported = Patch({"export"}, from.path());
  ASSERT_EQ(exported.code, 0) << exported.err;
  dvtest::WriteBytes(to.file("values.deh"), Bytes(exported.out.begin(), exported.out.end()));

  // The original: other values everywhere, the armour among them.
  const Bytes original = WithValues(dvtest::SampleBytes(), {9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 12});
  // None of the parameter sets shares one of the ten imported values with this file in the same
  // place, so a value that import forgot to write stays visible as the old number.
  dvtest::WriteBytes(to.file("DOOM.EXE"), original);
  dvtest::CommandResult imported = Patch({"import", "values.deh"}, to.path());
  EXPECT_EQ(imported.code, 0);
  EXPECT_EQ(imported.out, "");
  EXPECT_EQ(imported.err, "");

  // Entry 0 is set to the 9 of `original`. EditorSave depends on this too, since it never types
  // the armour.
  Values withTheFilesArmour = values;
  withTheFilesArmour[0] = 9;
  const Bytes got = dvtest::ReadBytes(to.file("DOOM.EXE"));
  // Two independent expectations: what the real editor leaves after the same values are typed in,
  // and what the layout in the test support says. A mistake shared by the editor and import would
  // still fail the second.
  EXPECT_TRUE(got == EditorSave(original, withTheFilesArmour));
  EXPECT_TRUE(got == Saved(original, withTheFilesArmour));
}

INSTANTIATE_TEST_SUITE_P(
    Values, PatchRoundTrip,
    ::testing::Values(Values{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      Values{200, 200, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
                      Values{0, 200, 0, 1000000, 0, 1000000, 0, 1000000, 0, 1000000, 0},
                      Values{0, 1, 999999, 1, 999999, 1, 999999, 1, 999999, 1, 999999},
                      // each field its own value, so a swapped pair shows
                      Values{77, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, kSampleValues));

// The same patch is read from a file and from standard input. Block and field names are matched
// ignoring case, CR LF line ends are accepted, and the Thing block is passed over without a word.
TEST(PatchCommand, ImportTakesAPatchWithCommentsOtherBlocksMixedCaseAndCrLf) {
  const std::string text =
      "Patch File for DeHackEd v3.0\r\n# by hand\r\nDoom version = 19\r\nPatch format = 6\r\n\r\n"
      "Thing 1 (Player)\r\nHit points = 50\r\n\r\n"
      "MISC 0\r\ninitial health = 150\r\nINITIAL BULLETS = 75\r\nMax Health = 300\r\n\r\n"
      "Ammo 0\r\nmax ammo = 400\r\nper ammo = 20\r\n\r\nAmmo 1\r\nMAX AMMO = 100\r\nPer Ammo = 8\r\n\r\n"
      "Ammo 2\r\nMax ammo = 600\r\nPer ammo = 40\r\n\r\nAmmo 3\r\nMax ammo = 1000000\r\nPer ammo = 0\r\n";
  for (bool fromStdin : {false, true}) {
    dvtest::TempDir dir;
    const Bytes original = dvtest::SampleBytes();
    dvtest::WriteBytes(dir.file("game.exe"), original);
    dvtest::WriteBytes(dir.file("mine.deh"), Bytes(text.begin(), text.end()));
    dvtest::CommandResult r = fromStdin ? Patch({"import", "-", "game.exe"}, dir.path(), text)
                                        : Patch({"import", "mine.deh", "game.exe"}, dir.path());
    EXPECT_EQ(r.code, 0);
    // A patch read from standard input has no name, so messages use these words in its place. The
    // line number in the note counts from 1 and includes comments and blank lines, which puts "Max
    // Health" at 12.
    const std::string source = fromStdin ? "standard input" : "mine.deh";
    EXPECT_EQ(r.err, "doomvalues-patch: " + source +
                         ":12: note: \"Max Health = 300\": not one of the ten values; import passes over it\n");
    // The patch gives Ammo 2 before Ammo 3, while the panel has rockets before cells. So 1000000
    // and 0 from Ammo 3 land in entries 7 and 8, and 600 and 40 from Ammo 2 in entries 9 and 10.
    // The armour stays at the sample's 0.
    EXPECT_TRUE(dvtest::ReadBytes(dir.file("game.exe")) ==
                Saved(original, {0, 150, 75, 400, 20, 100, 8, 1000000, 0, 600, 40}));
  }
}

TEST(PatchCommand, ImportKeepsWhatThePatchDoesNotSet) {
  dvtest::TempDir dir;
  const Bytes original = WithValues(dvtest::SampleBytes(), {9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 12});
  dvtest::WriteBytes(dir.file("DOOM.EXE"), original);
  // One field alone is a complete patch. "Per ammo" of Ammo 3 is ITEM ROCKETS, entry 8, which goes
  // from 1 to 66; the other ten are written back with the values the file held.
  const std::string text = "Patch File for DeHackEd v3.0\n\nAmmo 3\nPer ammo = 66\n";
  dvtest::CommandResult r = Patch({"import", "-"}, dir.path(), text);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == Saved(original, {9, 8, 7, 6, 5, 4, 3, 2, 66, 11, 12}));
}

struct BadPatch {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within the suite.
  const char* what;
  std::string text;
  std::string err;  // all of standard error
};

class PatchImportRefusal : public ::testing::TestWithParam<BadPatch> {};

// The refusal must come before the file is written. Equal bytes alone would not show that, since
// writing the old values back gives the same bytes, so the modification time is compared as well.
TEST_P(PatchImportRefusal, ExitsWithOneAndLeavesTheFileAsItWas) {
  const BadPatch& c = GetParam();
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  dvtest::WriteBytes(dir.file("bad.deh"), Bytes(c.text.begin(), c.text.end()));
  // The word struct is needed: the function stat has the same name and hides the type.
  struct stat before {};
  ASSERT_EQ(stat(dir.file("DOOM.EXE").c_str(), &before), 0);
  dvtest::CommandResult r = Patch({"import", "bad.deh"}, dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
  struct stat after {};
  ASSERT_EQ(stat(dir.file("DOOM.EXE").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

const std::string kGoodStart =
    "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\nMisc 0\nInitial Health = 100\n";
const std::string kBad = "doomvalues-patch: bad.deh";
const std::string kNotChanged = "; DOOM.EXE not changed\n";

// The first case passes its length of 8 because the text holds zero bytes and would otherwise end
// at the first of them. "health_201" sets the health a second time: the earlier 100 is in range,
// yet the later line still refuses the patch. The limits are tested one step outside: 201 for
// health, -1 and 1000001 for ammunition.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchImportRefusal,
    ::testing::Values(
        BadPatch{"the_game_file_itself", std::string("MZ\x90\0\x03\0\0\0", 8),
                 kBad +
                     ": not a patch: it sets none of the ten values, and it does not begin with \"Patch File for "
                     "DeHackEd v3.0\"" +
                     kNotChanged},
        BadPatch{"empty", "", kBad + ": not a patch: the file is empty" + kNotChanged},
        BadPatch{"cr_only_line_ends", "Patch File for DeHackEd v3.0\r\rMisc 0\rInitial Health = 5\r",
                 kBad +
                     ": CR-only line ends: chocolate-doom refuses such a patch and the other ports take no value "
                     "from it; end its lines with LF or CR LF" +
                     kNotChanged},
        BadPatch{"no_values", "Patch File for DeHackEd v3.0\n\nMisc 0\nMax Health = 300\n",
                 kBad + ":4: note: \"Max Health = 300\": not one of the ten values; import passes over it\n" + kBad +
                     ": it sets none of the ten values (the notes above say what the ports make of its lines)" +
                     kNotChanged},
        BadPatch{"hex", kGoodStart + "Initial Bullets = 0x10\n",
                 kBad +
                     ":7: \"Initial Bullets = 0x10\": \"0x10\" is a hex number, which chocolate-doom reads as 0 and "
                     "dsda-doom as hex; write it in decimal" +
                     kNotChanged},
        BadPatch{"word", kGoodStart + "\nAmmo 1\nMax ammo = lots\n",
                 kBad + ":9: \"Max ammo = lots\": \"lots\" holds no number" + kNotChanged},
        BadPatch{"health_201", kGoodStart + "Initial Health = 201\n",
                 kBad + ":7: \"Initial Health = 201\": the value is outside 0 to 200" + kNotChanged},
        BadPatch{"negative", kGoodStart + "\nAmmo 3\nPer ammo = -1\n",
                 kBad + ":9: \"Per ammo = -1\": the value is outside 0 to 1000000" + kNotChanged},
        BadPatch{"ammo_1000001", kGoodStart + "\nAmmo 2\nMax ammo = 1000001\n",
                 kBad + ":9: \"Max ammo = 1000001\": the value is outside 0 to 1000000" + kNotChanged}),
    [](const ::testing::TestParamInfo<BadPatch>& info) { return std::string(info.param.what); });

// The lock and the check that the file was not replaced come with the save.
TEST(PatchCommand, ImportIntoAFileThatCannotBeWrittenWritesNothing) {
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const std::string text = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n";
  dvtest::WriteBytes(dir.file("p.deh"), Bytes(text.begin(), text.end()));
  // The work is done in a child process because the mounts below must not outlive the test or be
  // seen by the others. A skip or a failed check in there would not reach this process, so the
  // child hands back text and the parent judges it.
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    if (geteuid() != 0) {
      chmod(dir.file("DOOM.EXE").c_str(), 0444);
    } else {
      // The owner's write bit does not stop root; a read-only mount does.
      if (unshare(CLONE_NEWNS) != 0) return std::string("skip: unshare: ") + strerror(errno);
      // The order matters. The mounts are made private first, so that nothing done here spreads to
      // the system's own. Then the directory is bound onto itself to become a mount of its own,
      // and a second call turns that mount read-only, because a new bind mount does not take the
      // read-only flag.
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("skip: read-only mount: ") + strerror(errno);
    }
    // Run from inside the child, so that the program inherits the mount namespace with the
    // read-only directory.
    dvtest::CommandResult r = Patch({"import", "p.deh"}, dir.path());
    return std::to_string(r.code) + "|" + r.out + "|" + r.err;
  });
  ASSERT_TRUE(child.exited);
  if (child.text.rfind("skip:", 0) == 0) GTEST_SKIP() << child.text;
  // Status, standard output and standard error joined by bars; the two bars in a row are an empty
  // standard output. The message does not add "the file is as it was", which the failures after a
  // first write do.
  EXPECT_EQ(child.text, "1||doomvalues-patch: DOOM.EXE: " + std::string(kRefused) + "\n");
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
}

TEST(PatchCommand, AFileSizeLimitShortOfTheSaveRefusesItBeforeTheFirstWrite) {
  // A file that ends where the ammunition block begins, and a limit there:
  // the first four writes would fit, the fifth would lengthen the file.
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), Cut(sample, kAmmoBlock));
  const std::string text = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\nInitial Bullets = 6\n";
  dvtest::CommandOptions o;
  o.directory = dir.path();
  o.input = text;
  o.beforeExec = [] {
    // A signal that is ignored stays ignored across exec, and that would hide a program that does
    // nothing about it. With the default action SIGXFSZ kills the process, so an ordinary exit
    // with 1 shows that the program deals with the limit itself.
    signal(SIGXFSZ, SIG_DFL);  // as a shell would leave it
    // Limits are kept across exec. Soft and hard limit are both set, so the program cannot raise
    // its own again without privilege.
    struct rlimit limit {
      kAmmoBlock, kAmmoBlock
    };
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  dvtest::CommandResult r = dvtest::RunCommand(DV_PATCH_BINARY, {"import", "-"}, o);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "doomvalues-patch: DOOM.EXE: not saved: the disk is full or the file size limit was reached; the file "
            "is as it was\n");
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == Cut(sample, kAmmoBlock));
}

// No descriptor to spare once standard output is made safe again: each
// command says so in its own words.
TEST(PatchCommand, NoFreeDescriptorIsSaidPlainly) {
  if (dvtest::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime cannot start so";
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  // The first element spells out its type so that the element type of the list can be deduced; a
  // bare pair of braces gives the compiler nothing to deduce from.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {"import", "-"}}) {
    SCOPED_TRACE(args[0]);
    dvtest::CommandOptions o;
    o.directory = dir.path();
    o.input = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n";
    o.beforeExec = [] {
      close(1);  // left for the loader, then taken by the program for /dev/null
      // The limit is one more than the highest descriptor allowed, so 3 permits 0, 1 and 2. With 1
      // closed the loader has one slot to open shared libraries through. Once the program has put
      // /dev/null there, opening DOOM.EXE must fail, and that is the failure wanted here.
      struct rlimit limit {
        3, 3
      };
      setrlimit(RLIMIT_NOFILE, &limit);
    };
    dvtest::CommandResult r = dvtest::RunCommand(DV_PATCH_BINARY, args, o);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "doomvalues-patch: DOOM.EXE: no free file handle (too many open files)\n");
    EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
  }
}

// --- what reaches the terminal ------------------------------------------------------

// Bytes a terminal acts on: ESC, the one-byte CSI, and one that is no UTF-8.
bool HoldsRawControls(const std::string& text) {
  // The search is by byte, not by character: a UTF-8 letter with 0x9B as its second byte would
  // count as well. The texts expected here are plain ASCII.
  return text.find('\x1B') != std::string::npos || text.find('\x9B') != std::string::npos ||
         text.find('\xFF') != std::string::npos;
}

TEST(PatchCommand, BytesFromThePatchAndFileNamesReachStandardErrorEscaped) {
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  // The literal is split because a hex escape takes in every hex digit that follows: "\x9B2" would
  // be read as one escape and not as the byte 0x9B followed by a 2.
  const std::string odd =
      "x\x1B[2J\x9B"
      "2J\xFF";
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  dvtest::WriteBytes(dir.file(odd + ".exe"), sample);
  const std::string text = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n" + odd + " = 1\n";
  dvtest::WriteBytes(dir.file(odd + ".deh"), Bytes(text.begin(), text.end()));
  // The form expected in messages: each of the three bytes becomes a backslash, an x and two hex
  // digits, while the printable "[2J" and "2J" stay as they are.
  const std::string shown = "x\\x1B[2J\\x9B2J\\xFF";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"import", odd + ".deh"},
       0,
       "doomvalues-patch: " + shown + ".deh:5: note: \"" + shown +
           " = 1\": every port passes over it (Misc has no field \"" + shown + "\")\n"},
      {{"show", odd + ".none"}, 1, "doomvalues-patch: " + shown + ".none: no such file\n"},
      {{"import", odd + ".deh", odd + ".none"}, 1, "doomvalues-patch: " + shown + ".none: no such file\n"},
      {{"import", odd + ".none"},
       1,
       "doomvalues-patch: " + shown + ".none: cannot be read: No such file or directory\n"},
      {{"import", "x.deh", odd + ".exe", odd}, 2, ""},
  };
  for (const Case& c : cases) {
    dvtest::CommandResult r = Patch(c.args, dir.path());
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_FALSE(HoldsRawControls(r.err)) << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  // The export names the file in a comment.
  dvtest::CommandResult exported = Patch({"export", odd + ".exe"}, dir.path());
  EXPECT_EQ(exported.code, 0) << exported.err;
  // An exported patch may be shown on a terminal too, so the name in its comment must be escaped
  // as in the messages.
  EXPECT_FALSE(HoldsRawControls(exported.out));
  EXPECT_NE(exported.out.find("from \"" + shown + ".exe\"\n"), std::string::npos) << exported.out;
}

// The directory part keeps its leading "./" while doom.exe becomes DOOM.EXE, the name on disk. The
// health of 999 is there to make export print a warning, so that both the message and the patch's
// comment can be checked.
TEST(PatchCommand, MessagesNameTheFileWithTheDirectoryAsTypedAndTheNameAsFound) {
  dvtest::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  dvtest::WriteBytes(dir.file("sub/DOOM.EXE"), WithValues(dvtest::SampleBytes(), {0, 999}));
  dvtest::CommandResult r = Patch({"export", "./sub/doom.exe"}, dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "doomvalues-patch: ./sub/DOOM.EXE: INITIAL HEALTH holds 999, outside 0 to 200; import refuses the patch "
            "until it is changed\n");
  EXPECT_NE(r.out.find("from \"./sub/DOOM.EXE\"\n"), std::string::npos) << r.out;
}

// The editor holds the file open and locked: reading it is no harm, only a
// second writer is refused.
TEST(PatchCommand, ShowAndExportReadTheFileWhileTheEditorHoldsItImportIsRefused) {
  if (!dvtest::TmuxPane::Available()) GTEST_SKIP() << "no tmux or dash";
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const std::string text = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n";
  dvtest::WriteBytes(dir.file("p.deh"), Bytes(text.begin(), text.end()));
  dvtest::TmuxPane pane("cd " + dvtest::ShellQuoted(dir.path()) + " && TERM=tmux-256color exec " +
                        dvtest::ShellQuoted(DV_BINARY));
  ASSERT_TRUE(pane.ok());
  // The panel on the screen is the sign that the editor has the file open. Running the commands
  // earlier would race with its start, and the import might then succeed.
  ASSERT_TRUE(dvtest::WaitUntil([&] { return pane.Shows("DISCARD CHANGES"); })) << pane.Screen();

  dvtest::CommandResult shown = Patch({"show"}, dir.path());
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_NE(shown.out.find("INITIAL HEALTH :  100\n"), std::string::npos) << shown.out;
  dvtest::CommandResult exported = Patch({"export", "./doom.exe"}, dir.path());
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_NE(exported.out.find("\nInitial Health = 100\n"), std::string::npos) << exported.out;
  dvtest::CommandResult imported = Patch({"import", "p.deh", "./doom.exe"}, dir.path());
  EXPECT_EQ(imported.code, 1);
  EXPECT_EQ(imported.err, "doomvalues-patch: ./DOOM.EXE: the file is locked or in use by another program\n");
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
  // The editor must still be up at the end. Had it quit in the meantime, the checks on reading a
  // locked file would prove nothing.
  EXPECT_TRUE(pane.Shows("DISCARD CHANGES")) << pane.Screen();
}

// Where the message goes when the limit also stops it: standard error closed
// (the game file must not become it), or a file with room for the message or
// none. The message is lost or kept, never the end of the run, and the
// file is left as it was.
struct MessageCase {
  const char* name;
  // The largest file offset the program may write to. It holds for standard error too when that is
  // a file, which is how the limit can also swallow the message.
  rlim_t limit;
  bool stderrClosed;
  bool messageKept;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageUnderTheFileSizeLimit : public ::testing::TestWithParam<MessageCase> {};

// The sample is full size, so the save would lengthen nothing here. The limit still refuses a
// write that starts at or beyond it, even one that overwrites existing bytes.
TEST_P(MessageUnderTheFileSizeLimit, FailsWithOneAndTouchesNothingElse) {
  const MessageCase& c = GetParam();
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const std::string err = dir.file("err.txt");
  dvtest::CommandOptions o;
  o.directory = dir.path();
  o.input = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\nInitial Bullets = 6\n\nAmmo 0\nMax ammo = 7\n";
  o.beforeExec = [&] {
    signal(SIGXFSZ, SIG_DFL);  // as a shell would leave it
    // With 2 closed, the next file opened would get that number, and a message sent to standard
    // error would go into it. In the other cases 2 becomes a file, which is read back below
    // because the pipe of RunCommand no longer receives anything.
    if (c.stderrClosed)
      close(2);
    else
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    struct rlimit limit {
      c.limit, c.limit
    };
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  dvtest::CommandResult r = dvtest::RunCommand(DV_PATCH_BINARY, {"import", "-"}, o);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
  if (!c.stderrClosed) {
    const Bytes said = dvtest::ReadBytes(err);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              c.messageKept ? "doomvalues-patch: DOOM.EXE: not saved: the disk is full or the file size limit was "
                              "reached; the file is as it was\n"
                            : "");
  }
}

// With standard error closed the limit is kAmmoBlock, which leaves room at the start of DOOM.EXE:
// a stray message would land there and show in the comparison. A limit of 0 leaves no room for the
// message in err.txt, and 1024 is ample for its one line.
INSTANTIATE_TEST_SUITE_P(PatchCommand, MessageUnderTheFileSizeLimit,
                         ::testing::Values(MessageCase{"StandardErrorClosed", kAmmoBlock, true, false},
                                           MessageCase{"StandardErrorInAFileWithoutRoom", 0, false, false},
                                           MessageCase{"StandardErrorInAFileWithRoom", 1024, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// strace's path, or empty where it is missing or may not trace here (a
// container may forbid it).
std::string Tracer() {
  // Being executable is not enough, so strace is tried once on `true`. Where tracing is forbidden
  // that run fails, and the caller gets an empty path and skips its test.
  for (const char* p : {"/usr/bin/strace", "/bin/strace"})
    if (access(p, X_OK) == 0 && std::system((std::string(p) + " -qq -o /dev/null true >/dev/null 2>&1").c_str()) == 0)
      return p;
  return "";
}

// In a traced program before its exec: LeakSanitizer refuses to run traced.
void NoLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Added at the end, where it overrides an earlier detect_leaks, and the options already set are
  // kept. It is called from beforeExec, so the change reaches the traced program through its
  // environment and leaves that of the tests alone.
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
}

// An import of INITIAL HEALTH 5 into the sample in `dir`, to run traced:
// no leak check, and no core file from a signal that ends it.
dvtest::CommandOptions TracedHealthImport(const dvtest::TempDir& dir) {
  dvtest::CommandOptions o;
  o.directory = dir.path();
  o.input = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\n";
  // The lambda captures nothing, so the returned options hold no reference to this function's
  // locals and can be used after it returns.
  o.beforeExec = [] {
    NoLeakCheck();
    struct rlimit none {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &none);
  };
  return o;
}

// What that import leaves once its save is whole: the sample with INITIAL
// HEALTH 5.
Bytes HealthFiveSaved(const Bytes& sample) {
  Values values = kSampleValues;
  values[1] = 5;  // INITIAL HEALTH, second of kKnownValues
  return Saved(sample, values);
}

// A save under a tracer that answers for the system. The flush after the
// twelve writes: an interrupted sync is tried again, a file that cannot be
// synced (EINVAL) keeps the save, a failing device fails it. SIGXFSZ from
// outside at the second write: acted on once the save is complete. The
// writes land in each case.
struct TracedCase {
  const char* name;
  const char* inject;  // strace's injection
  // EIO gives 1 although the bytes have landed: without a flush that succeeded, the program does
  // not report the save as done.
  int code;            // the exit status, or 128 + the signal that ended it
  int syncs;           // fsync calls made
};
void PrintTo(const TracedCase& c, std::ostream* os) { *os << c.name; }

class TracedSave : public ::testing::TestWithParam<TracedCase> {};

// strace ends the way its program ended, passing on the exit status or dying by the same signal,
// so the result of RunCommand can be read as the program's own.
TEST_P(TracedSave, EndsAsTheSystemAnswers) {
  const TracedCase& c = GetParam();
  const std::string strace = Tracer();
  if (strace.empty()) GTEST_SKIP() << "strace missing or not allowed to trace";
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const dvtest::CommandOptions o = TracedHealthImport(dir);
  dvtest::CommandResult r = dvtest::RunCommand(
      strace,
      {"-qq", "-o", dir.file("trace"), "-e", "trace=pwrite64,fsync", "-e", c.inject, DV_PATCH_BINARY, "import", "-"},
      o);
  EXPECT_EQ(r.exited ? r.code : 128 + r.signal, c.code) << r.err;
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == HealthFiveSaved(sample));
  const Bytes trace = dvtest::ReadBytes(dir.file("trace"));
  const std::string calls(trace.begin(), trace.end());
  int syncs = 0;
  // Counts the calls as they begin. The search moves one character past each match, or it would
  // find the same one for ever.
  for (std::size_t at = 0; (at = calls.find("fsync(", at)) != std::string::npos; ++at) ++syncs;
  EXPECT_EQ(syncs, c.syncs) << calls;
  if (c.code > 128) {
    // The tracer logs a signal when it is delivered, not when it is sent. SIGXFSZ was raised at
    // the second write but must appear after the last fsync, so the program held it back through
    // the save.
    EXPECT_LT(calls.rfind("fsync("), calls.find("--- SIGXFSZ")) << calls;
  }
}

// With when=1 the first sync is interrupted and the second goes through, hence two calls. EINVAL
// and EIO answer each sync, so a count of one shows that neither is tried again.
INSTANTIATE_TEST_SUITE_P(PatchCommand, TracedSave,
                         ::testing::Values(TracedCase{"SyncInterrupted", "inject=fsync:error=EINTR:when=1", 0, 2},
                                           TracedCase{"SyncImpossible", "inject=fsync:error=EINVAL", 0, 1},
                                           TracedCase{"SyncDeviceFails", "inject=fsync:error=EIO", 1, 1},
                                           TracedCase{"FileSizeSignalAtTheSecondWrite",
                                                      "inject=pwrite64:signal=SIGXFSZ:when=2", 128 + SIGXFSZ, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// A write of the save failing under a tracer that answers for the system:
// the file as it was, byte for byte (a file the save lengthened cut back to
// its size), or, where putting the old bytes back fails too, what landed.
struct WriteFailureCase {
  const char* name;
  const char* inject;
  // 0 is an empty file. kAmmoBlock + 2 ends two bytes into MAX BULLETS, so the fifth write runs
  // past the end and a failure at the seventh comes after the file has grown.
  std::size_t size;  // of DOOM.EXE before the save
  // True where the old bytes must be back. False where the writes that put them back fail as well
  // and the first part of the save remains.
  bool restored;
  std::string reason;
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kFullAsItWas =
    "not saved: the disk is full or the file size limit was reached; the file is as it was";
// The addition is for a save that had begun and was undone. When the first write fails nothing has
// been changed, and the plain kRefused is expected.
const std::string kRefusedAsItWas = std::string(kRefused) + "; the file is as it was";

class WriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailure, LeavesTheFileAsItWas) {
  const WriteFailureCase& c = GetParam();
  const std::string strace = Tracer();
  if (strace.empty()) GTEST_SKIP() << "strace missing or not allowed to trace";
  dvtest::TempDir dir;
  const Bytes before = Cut(dvtest::SampleBytes(), c.size);
  dvtest::WriteBytes(dir.file("DOOM.EXE"), before);
  dvtest::CommandOptions o;
  o.directory = dir.path();
  // Five of the eleven values change, on both sides of kAmmoBlock. An undo that missed the early
  // writes, or a save that went on after the failure, would leave a visible difference.
  o.input =
      "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 5\nInitial Bullets = 6\n\nAmmo 0\nMax ammo = 7\n"
      "Per ammo = 8\n\nAmmo 3\nPer ammo = 9\n";
  o.beforeExec = [] { NoLeakCheck(); };
  dvtest::CommandResult r = dvtest::RunCommand(strace,
                                               {"-qq", "-o", dir.file("trace"), "-e", "trace=pwrite64,ftruncate,fsync",
                                                "-e", c.inject, DV_PATCH_BINARY, "import", "-"},
                                               o);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string("doomvalues-patch: DOOM.EXE: ") + c.reason + "\n");
  const Bytes after = dvtest::ReadBytes(dir.file("DOOM.EXE"));
  if (c.restored) {
    EXPECT_TRUE(after == before) << "size " << after.size() << " of " << before.size();
  } else {
    // The first four writes stayed.
    const Bytes saved = Saved(before, {0, 5, 6, 7, 8, 50, 4, 50, 9, 300, 20});
    Bytes want = before;
    // The fixed bytes, the armour, the health and the initial bullets lie before kAmmoBlock. The
    // fifth write is the first one in the ammunition block, so from there on the old bytes are
    // expected.
    std::copy(saved.begin(), saved.begin() + kAmmoBlock, want.begin());
    EXPECT_TRUE(after == want);
  }
}

// The save makes twelve writes: the fixed bytes and eleven values. "when=5" fails one write and
// lets those that restore the file through; "when=5+" fails these too. "retval=2" reports two
// bytes written without doing the write, and such a short write is expected to be reported as a
// full disk. EAGAIN is treated as a failure, not retried.
INSTANTIATE_TEST_SUITE_P(
    PatchCommand, WriteFailure,
    ::testing::Values(
        WriteFailureCase{"InputOutputErrorAtTheFifth", "inject=pwrite64:error=EIO:when=5", dvtest::kFullSize, true,
                         kRefusedAsItWas},
        WriteFailureCase{"NoSpaceAtTheFifth", "inject=pwrite64:error=ENOSPC:when=5", dvtest::kFullSize, true,
                         kFullAsItWas},
        WriteFailureCase{"NoQuotaAtTheTwelfth", "inject=pwrite64:error=EDQUOT:when=12", dvtest::kFullSize, true,
                         kFullAsItWas},
        WriteFailureCase{"TryAgainAtTheSecond", "inject=pwrite64:error=EAGAIN:when=2", dvtest::kFullSize, true,
                         kRefusedAsItWas},
        WriteFailureCase{"ShortAtTheFifth", "inject=pwrite64:retval=2:when=5", dvtest::kFullSize, true, kFullAsItWas},
        WriteFailureCase{"AtTheFirstNothingWritten", "inject=pwrite64:error=EIO:when=1", dvtest::kFullSize, true,
                         kRefused},
        WriteFailureCase{"AnEmptyFileCutBack", "inject=pwrite64:error=ENOSPC:when=5", 0, true, kFullAsItWas},
        WriteFailureCase{"AShortFileCutBack", "inject=pwrite64:error=EIO:when=7", kAmmoBlock + 2, true,
                         kRefusedAsItWas},
        WriteFailureCase{"PuttingBackFailsToo", "inject=pwrite64:error=EIO:when=5+", dvtest::kFullSize, false,
                         std::string(kRefused) + "; the file may hold part of the save, restore your copy"},
        WriteFailureCase{"PuttingBackFullToo", "inject=pwrite64:error=ENOSPC:when=5+", dvtest::kFullSize, false,
                         "save incomplete: the disk is full or the file size limit was reached; restore your copy"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// The process running `exe` in `directory`, or -1.
int ProcessIn(const std::string& exe, const std::string& directory) {
  // The links under /proc hold resolved paths, so both sides must be canonical for the comparison
  // to work. canonical throws if the path does not exist.
  const std::filesystem::path program = std::filesystem::canonical(exe);
  const std::filesystem::path where = std::filesystem::canonical(directory);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code a, b;
    // The program must match as well as the directory, because strace runs in the same directory.
    // A link that cannot be read, of a process that has ended or belongs to another user, gives an
    // empty path and no exception, and so does not match.
    if (std::filesystem::read_symlink(entry.path() / "exe", a) == program &&
        std::filesystem::read_symlink(entry.path() / "cwd", b) == where)
      return std::stoi(name);
  }
  return -1;
}

// A fault signal sent by another process while a save is under way (each
// write slowed by a tracer): the save completes and is flushed, then the run
// ends by that signal.
// `again`: sent over and over for a while, so that some come while the
// handler is taking in the one before.
void ExpectTheSaveWhole(int sig, bool again) {
  // The skip returns from this function alone. That is enough because the tests that call it do
  // nothing else.
  const std::string strace = Tracer();
  if (strace.empty()) GTEST_SKIP() << "strace missing or not allowed to trace";
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const dvtest::CommandOptions o = TracedHealthImport(dir);
  dvtest::CommandResult r;
  // Atomic because the main thread reads it while the other is still running. `r` needs no such
  // care: it is read after join.
  std::atomic<bool> over{false};
  // RunCommand returns when the program has ended, so it gets a thread of its own and this one is
  // free to send the signal. Each write is held back by 150000 microseconds; twelve take about 1.8
  // seconds, and some 1.65 of these are left once the first has landed.
  std::thread traced([&] {
    r = dvtest::RunCommand(strace,
                           {"-qq", "-o", dir.file("trace"), "-e", "trace=pwrite64,fsync", "-e",
                            "inject=pwrite64:delay_enter=150000", DV_PATCH_BINARY, "import", "-"},
                           o);
    over = true;
  });
  // The first write landed: the four fixed bytes.
  const bool begun = dvtest::WaitUntil([&] {
    return dvtest::ValueAt(dvtest::ReadBytes(dir.file("DOOM.EXE")), dvtest::kFixedBytesOffset, 4) == 0x2E45C700;
  });
  const int pid = ProcessIn(DV_PATCH_BINARY, dir.path());
  // The checks on `begun` and `pid` must wait until after join: an ASSERT that returned here would
  // destroy a running thread and end the whole test program. The test for pid > 0 also keeps -1
  // away from kill, which would signal every process this user may signal.
  if (begun && pid > 0) {
    kill(pid, sig);
    // For a second, longer than a write takes under the tracer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Ends after a second, when the run is over, or when kill fails because the process is gone.
    // That second fits within the writes still to come, so the signals fall into the save.
    while (again && !over && std::chrono::steady_clock::now() < until && kill(pid, sig) == 0) {
    }
  }
  traced.join();
  ASSERT_TRUE(begun);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, sig);
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == HealthFiveSaved(sample));
  // Taken in during the writes, acted on after the flush.
  const Bytes trace = dvtest::ReadBytes(dir.file("trace"));
  const std::string calls(trace.begin(), trace.end());
  // SI_USER marks a signal sent with kill, as opposed to a real fault in the program. For SIGSEGV
  // the text begins "--- SIGSEGV {si_signo=SIGSEGV". sigabbrev_np is a glibc function that gives
  // the name without its SIG.
  const std::string sent =
      std::string("--- SIG") + sigabbrev_np(sig) + " {si_signo=SIG" + sigabbrev_np(sig) + ", si_code=SI_USER";
  // If the signal was never logged, find gives npos, the largest value, and the check fails as it
  // should.
  EXPECT_LT(calls.find(sent), calls.find("fsync(")) << calls;
  EXPECT_LT(calls.find("fsync("), calls.find("+++ killed by SIG")) << calls;
}

class FaultSentDuringASave : public ::testing::TestWithParam<int> {};

TEST_P(FaultSentDuringASave, WaitsForTheWholeSave) { ExpectTheSaveWhole(GetParam(), false); }

// SIGABRT stands for the five here. The repeated sending tests that a signal arriving inside the
// handler neither cuts the save short nor changes which signal ends the run.
TEST(PatchCommand, FaultsSentOneAfterAnotherDuringASaveWaitForTheWholeSave) { ExpectTheSaveWhole(SIGABRT, true); }

INSTANTIATE_TEST_SUITE_P(PatchCommand, FaultSentDuringASave,
                         ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), dvtest::SignalCaseName);

}  // namespace
}  // namespace dv
