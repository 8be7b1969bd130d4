// The two programs' arguments, run for real in a scratch directory without
// a terminal: exit code, standard output and error, and which files appear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
  std::set<std::string> files;  // what the directory holds afterwards
};

// Runs `program` with `args` in `dir`, in a session of its own (no
// controlling terminal), input from /dev/null.
Outcome RunIn(const dvtest::TempDir& dir, const char* program, const std::vector<std::string>& args) {
  dvtest::CommandOptions o;
  o.directory = dir.path();
  o.beforeExec = [] {
    setsid();
    dup2(open("/dev/null", O_RDONLY), 0);
  };
  dvtest::CommandResult run = dvtest::RunCommand(program, args, o);
  Outcome r;
  if (run.exited) r.code = run.code;
  r.out = run.out;
  r.err = run.err;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    r.files.insert(entry.path().filename().string());
  return r;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += "'" + a + "' ";
  return s.empty() ? "(no arguments)" : s;
}

// A test name from arguments: letters and digits kept, the rest as "_".
std::string NameOf(const std::vector<std::string>& args) {
  std::string name;
  for (const auto& a : args) {
    if (!name.empty()) name += "_";
    for (char c : a) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name.empty() ? "none" : name;
}

// The version line the build gives a program, as a pattern.
std::string VersionLine(const std::string& program) {
  return program + " " + std::regex_replace(std::string(DV_VERSION), std::regex("\\."), "\\.") + "\n";
}

const std::string kNoFileReport =
    "\r\nFile not found in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";

struct EditorCase {
  std::vector<std::string> args;
  int code;
  std::string out;  // a pattern for the whole of standard output
};
void PrintTo(const EditorCase& c, std::ostream* os) { *os << Joined(c.args); }

// --help and --version answer on standard output and touch nothing; any
// other argument is ignored, so the editor runs and finds no DOOM.EXE.
class EditorArguments : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorArguments, HelpAndVersionOpenNoFile) {
  const EditorCase& c = GetParam();
  dvtest::TempDir dir;
  Outcome r = RunIn(dir, DV_BINARY, c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << dvtest::Escaped(r.out);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.files.empty()) << "a file appeared";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, EditorArguments,
    ::testing::Values(EditorCase{{"--version"}, 0, VersionLine("doomvalues")},
                      EditorCase{
                          {"--help"},
                          0,
                          "Usage: doomvalues \\[--help \\| --version\\]\n[^]*DOOM\\.EXE in the current\ndirectory[^]*"
                          "80 columns by 50 rows[^]*man doomvalues\n"},
                      EditorCase{{"ignored", "--version"}, 0, VersionLine("doomvalues")},
                      EditorCase{{"ignored"}, 255, kNoFileReport}, EditorCase{{"-h"}, 255, kNoFileReport},
                      EditorCase{{"--"}, 255, kNoFileReport}),
    [](const auto& info) { return NameOf(info.param.args); });

struct MakerCase {
  std::vector<std::string> args;
  int code;
  const char* file;  // nullptr: no file at all
  bool usageOnStderr = false;
};
void PrintTo(const MakerCase& c, std::ostream* os) { *os << Joined(c.args); }

// The sample maker's options, parsed as options: the exit code, and which
// file appears (a full stand-in of 548380 bytes) or none.
class SampleMakerArguments : public ::testing::TestWithParam<MakerCase> {};

TEST_P(SampleMakerArguments, ExitCodeAndTheFileThatAppears) {
  const MakerCase& c = GetParam();
  dvtest::TempDir dir;
  Outcome r = RunIn(dir, DV_SAMPLE_MAKER, c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  if (c.file) {
    EXPECT_EQ(r.files, std::set<std::string>{c.file});
    EXPECT_EQ(dvtest::ReadBytes(dir.file(c.file)), dvtest::SampleBytes());
  } else {
    EXPECT_TRUE(r.files.empty()) << "a file appeared";
  }
  if (c.usageOnStderr) {
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, SampleMakerArguments,
    ::testing::Values(MakerCase{{}, 0, "DOOM.EXE"}, MakerCase{{"game.exe"}, 0, "game.exe"},
                      MakerCase{{"--force"}, 0, "DOOM.EXE"}, MakerCase{{"game.exe", "--force"}, 0, "game.exe"},
                      MakerCase{{"--"}, 0, "DOOM.EXE"}, MakerCase{{"--", "--help"}, 0, "--help"},
                      MakerCase{{"--", "-x"}, 0, "-x"}, MakerCase{{"--help"}, 0, nullptr},
                      MakerCase{{"--version"}, 0, nullptr}, MakerCase{{"--help", "game.exe"}, 0, nullptr},
                      MakerCase{{"-x"}, 2, nullptr, true}, MakerCase{{"--bogus"}, 2, nullptr, true},
                      MakerCase{{"--force=yes"}, 2, nullptr, true},
                      MakerCase{{"--bogus", "game.exe"}, 2, nullptr, true},
                      MakerCase{{"one.exe", "two.exe"}, 2, nullptr, true}),
    [](const auto& info) { return NameOf(info.param.args); });

TEST(SampleMaker, HelpAndVersionText) {
  dvtest::TempDir dir;
  EXPECT_NE(RunIn(dir, DV_SAMPLE_MAKER, {"--help"}).out.find("usage: make-sample-doom [--force] [--] [FILE]"),
            std::string::npos);
  EXPECT_EQ(RunIn(dir, DV_SAMPLE_MAKER, {"--version"}).out, "make-sample-doom " DV_VERSION "\n");
}

// The tool keeps its own copy of the values: it must agree with the tests'
// table, DEFAULT VALUES at their places, filler elsewhere.
TEST(SampleMaker, WritesTheUsualValuesAtTheirPlaces) {
  std::vector<std::uint8_t> want(dvtest::kFullSize, 0x90);
  for (const dvtest::KnownValue& k : dvtest::kKnownValues) dvtest::PutLE(want, k.offset, k.presets[0], k.bytes);
  EXPECT_TRUE(dvtest::SampleBytes() == want);
}

// An existing file is replaced only when asked.
TEST(SampleMaker, AnExistingFileNeedsForce) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), {'r', 'e', 'a', 'l'});
  Outcome kept = RunIn(dir, DV_SAMPLE_MAKER, {});
  EXPECT_EQ(kept.code, 1);
  EXPECT_NE(kept.err.find("already exists"), std::string::npos) << kept.err;
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), (std::vector<std::uint8_t>{'r', 'e', 'a', 'l'}));
  EXPECT_EQ(RunIn(dir, DV_SAMPLE_MAKER, {"--force", "--", "DOOM.EXE"}).code, 0);
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), dvtest::SampleBytes());
}

}  // namespace
