// The two programs' arguments, run for real in a scratch directory without
// a terminal: exit code, standard output and error, and which files appear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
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
// controlling terminal), input from /dev/null, then `also` done to it.
Outcome RunIn(const dvtest::TempDir& dir, const char* program, const std::vector<std::string>& args,
              const std::function<void()>& also = {}) {
  dvtest::CommandOptions o;
  o.directory = dir.path();
  o.beforeExec = [&] {
    setsid();
    dup2(open("/dev/null", O_RDONLY), 0);
    if (also) also();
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

// --- The standard descriptors -----------------------------------------------------

struct Program {
  const char* path;
  const char* name;
  int failure;  // the exit code of a failed run
};
const Program kEditor{DV_BINARY, "doomvalues", 255};
const Program kPatch{DV_PATCH_BINARY, "doomvalues-patch", 1};
const Program kMaker{DV_SAMPLE_MAKER, "make-sample-doom", 1};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

struct AnswerCase {
  Program program;
  const char* arg;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.program.name << " " << c.arg; }

// An answer that could not be written is a failure, said on standard error.
class AnswerOnAFullDevice : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerOnAFullDevice, ExitsWithOneAndSaysWhy) {
  const AnswerCase& c = GetParam();
  dvtest::TempDir dir;
  Outcome r = RunIn(dir, c.program.path, {c.arg}, [] { dup2(open("/dev/full", O_WRONLY), 1); });
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string(c.program.name) + ": standard output: No space left on device\n");
  EXPECT_TRUE(r.files.empty()) << "a file appeared";
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnswerOnAFullDevice,
                         ::testing::Values(AnswerCase{kEditor, "--help"}, AnswerCase{kEditor, "--version"},
                                           AnswerCase{kPatch, "--help"}, AnswerCase{kPatch, "--version"},
                                           AnswerCase{kMaker, "--help"}, AnswerCase{kMaker, "--version"}),
                         [](const auto& info) {
                           return NameOf({info.param.program.name, info.param.arg});
                         });

// Output asked for on a closed standard output fails as a write there does;
// what goes to a closed standard error is lost and changes no exit status;
// the editor's report of a missing file, into a closed standard output, is
// still the outcome.
struct ClosedOutputCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  int closed;
  int code;
  bool saves;  // DOOM.EXE as an import of the patch leaves it
};
void PrintTo(const ClosedOutputCase& c, std::ostream* os) { *os << c.name; }

class ClosedOutput : public ::testing::TestWithParam<ClosedOutputCase> {};

TEST_P(ClosedOutput, FailsOnlyWhereOutputWasAskedFor) {
  const ClosedOutputCase& c = GetParam();
  dvtest::TempDir dir;
  const auto sample = dvtest::SampleBytes();
  const bool editor = c.program.path == kEditor.path;
  if (!editor) dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  // A note for the import: "0150" is read two ways.
  const std::string patch = "Patch File for DeHackEd v3.0\n\nMisc 0\nInitial Health = 0150\n";
  dvtest::WriteBytes(dir.file("p.deh"), std::vector<std::uint8_t>(patch.begin(), patch.end()));
  Outcome r = RunIn(dir, c.program.path, c.args, [&] { close(c.closed); });
  EXPECT_EQ(r.code, c.code);
  if (c.closed == 1) {
    const std::string note =
        "doomvalues-patch: p.deh:4: note: \"Initial Health = 0150\": chocolate-doom and crispy-doom set Initial "
        "Health to 150; dsda-doom and woof set Initial Health to 104 (read as octal); import takes chocolate-doom's\n";
    EXPECT_EQ(r.err, c.code == 1 ? std::string(c.program.name) + ": standard output: Bad file descriptor\n"
                     : c.saves   ? note
                                 : "");
  }
  if (editor) {
    EXPECT_EQ(r.files, std::set<std::string>{"p.deh"});
  } else {
    EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == (c.saves ? dvtest::Saved(sample, {0, 150}) : sample));
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ClosedOutput,
    ::testing::Values(ClosedOutputCase{"PatchShow", kPatch, {"show"}, 1, 1, false},
                      ClosedOutputCase{"PatchExport", kPatch, {"export"}, 1, 1, false},
                      ClosedOutputCase{"PatchHelp", kPatch, {"--help"}, 1, 1, false},
                      ClosedOutputCase{"PatchVersion", kPatch, {"--version"}, 1, 1, false},
                      ClosedOutputCase{"EditorHelp", kEditor, {"--help"}, 1, 1, false},
                      ClosedOutputCase{"EditorVersion", kEditor, {"--version"}, 1, 1, false},
                      ClosedOutputCase{"MakerHelp", kMaker, {"--help"}, 1, 1, false},
                      ClosedOutputCase{"MakerVersion", kMaker, {"--version"}, 1, 1, false},
                      // Nothing asked of standard output: the import saves, its notes are lost.
                      ClosedOutputCase{"PatchImportWithoutStandardOutput", kPatch, {"import", "p.deh"}, 1, 0, true},
                      ClosedOutputCase{"PatchImportWithoutStandardError", kPatch, {"import", "p.deh"}, 2, 0, true},
                      ClosedOutputCase{
                          "PatchImportRefusedWithoutStandardError", kPatch, {"import", "DOOM.EXE"}, 2, 1, false},
                      ClosedOutputCase{"PatchShowWithoutStandardError", kPatch, {"show"}, 2, 0, false},
                      ClosedOutputCase{"EditorReportWithoutStandardOutput", kEditor, {}, 1, 255, false},
                      ClosedOutputCase{"EditorReportWithoutStandardError", kEditor, {}, 2, 255, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor with no descriptor to spare for its wake pipe or the terminal:
// the game file would be the lowest free one.
void NoDescriptorToSpare() {
  struct rlimit three {
    3, 3
  };
  setrlimit(RLIMIT_NOFILE, &three);
}

// Run with standard descriptors closed, a program's file never takes their
// place, so nothing meant for them reaches it.
struct ClosedCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  std::vector<int> closed;
  bool noneToSpare;
  int code;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, NeverBecomeTheGameFile) {
  const ClosedCase& c = GetParam();
  if (c.noneToSpare && dvtest::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime cannot start so";
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  Outcome r = RunIn(dir, c.program.path, c.args, [&] {
    for (int fd : c.closed) close(fd);
    if (c.noneToSpare) NoDescriptorToSpare();
  });
  EXPECT_EQ(r.code, c.code);
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == dvtest::SampleBytes());
  EXPECT_EQ(r.files, std::set<std::string>{"DOOM.EXE"});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ClosedDescriptors,
                         ::testing::Values(
                             // No terminal: the report of the refused screen goes to standard output.
                             ClosedCase{"EditorWithoutStandardOutput", kEditor, {}, {1}, true, 255},
                             // The values go to standard output after the file is closed,
                             // and fail there.
                             ClosedCase{"PatchShowWithoutStandardInputAndOutput", kPatch, {"show"}, {0, 1}, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without /dev/null to put in place of a closed descriptor, each program
// ends at once with its failure code, before it opens anything.
class NoNullDevice : public ::testing::TestWithParam<Program> {};

TEST_P(NoNullDevice, EndsBeforeTouchingTheFile) {
  const Program& p = GetParam();
  const bool editor = std::string(p.name) == kEditor.name;
  if (editor && dvtest::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime cannot start so";
  dvtest::TempDir dir;
  const bool made = std::string(p.name) == kMaker.name;
  if (!made) dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  constexpr int kNoNamespace = 125;
  Outcome r = RunIn(dir, p.path, made ? std::vector<std::string>{"--force"} : std::vector<std::string>{}, [&] {
    // An empty /dev of this process's own.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
      _exit(kNoNamespace);
    close(1);
    if (editor) NoDescriptorToSpare();
  });
  if (r.code == kNoNamespace) GTEST_SKIP() << "no mount namespace here (needs root)";
  EXPECT_EQ(r.code, p.failure);
  EXPECT_EQ(r.err, "");
  if (made) {
    EXPECT_TRUE(r.files.empty()) << "a file appeared";
  } else {
    EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == dvtest::SampleBytes());
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, NoNullDevice, ::testing::Values(kEditor, kPatch, kMaker),
                         [](const auto& info) { return NameOf({info.param.name}); });

}  // namespace
