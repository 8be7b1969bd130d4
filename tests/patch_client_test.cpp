// Real game clients load the patches import reads: chocolate-doom warns on no
// line that import takes and on no line import is silent about; dsda-doom
// processes every field import takes where import notes no difference.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "patch/PatchText.h"
#include "support/CommandRun.h"
#include "support/PatchCases.h"
#include "support/TestSupport.h"

namespace {

const char* const kChocolate[] = {"/usr/games/chocolate-doom", "/usr/bin/chocolate-doom"};
const char* const kDsda[] = {"/usr/games/dsda-doom", "/usr/bin/dsda-doom"};
const char* const kIwads[] = {"/usr/share/games/doom/freedoom2.wad", "/usr/share/doom/freedoom2.wad"};
// Printed once every start-up step after the patches has run.
constexpr std::string_view kStartedUp = "ST_Init: Init status bar.";

std::string FirstPresent(const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (access(names[i], R_OK) == 0) return names[i];
  return {};
}

// A missing client skips the test, except as root: that is how CI runs,
// and it installs the clients.
#define NEED(path, what)                                                        \
  do {                                                                          \
    if ((path).empty()) {                                                       \
      if (geteuid() == 0) FAIL() << what << " is not installed (install-deps)"; \
      GTEST_SKIP() << what << " is not installed";                              \
    }                                                                           \
  } while (0)

// Starts a client in `dir` with no display and no sound, waits until `done`
// holds for what it wrote (or it ended), then ends it by its process id. Its
// standard output and error, in the order written.
std::string RunClient(const dvtest::TempDir& dir, const std::string& name, std::vector<std::string> args,
                      const std::function<bool(pid_t, const std::string&)>& done) {
  const std::string log = dir.file(name + ".out");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Its configuration goes into the scratch directory, not the user's.
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // Line-buffered, so that what it said is in the log when it is ended;
    // stdbuf runs the client in its own process, under the same id.
    args.insert(args.begin(), {"stdbuf", "-oL", "-eL"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("stdbuf", argv.data());
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  dvtest::WaitUntil(
      [&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended || done(pid, dvtest::Slurp(log));
      },
      std::chrono::seconds(90));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return dvtest::Slurp(log);
}

std::string LoadInChocolate(const std::string& client, const std::string& iwad, const dvtest::TempDir& dir,
                            const std::string& patch) {
  return RunClient(dir, patch, {client, "-iwad", iwad, "-deh", patch, "-nosound", "-nomusic"},
                   [](pid_t, const std::string& out) { return out.find(kStartedUp) != std::string::npos; });
}

// Whether the process has `path` open.
bool HoldsOpen(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
    std::error_code readError;
    if (std::filesystem::read_symlink(fd.path(), readError) == path) return true;
  }
  return false;
}

// What dsda-doom's -dehout log says of `patch`: the log begins with the
// game's own DEHACKED lump.
std::string LoadInDsda(const std::string& client, const std::string& iwad, const dvtest::TempDir& dir,
                       const std::string& patch) {
  const std::string loading = "Loading DEH file " + patch + "\n";
  const std::string logPath = dir.file(patch + ".log");
  // It closes the log once it has read the last patch.
  RunClient(dir, patch, {client, "-iwad", iwad, "-deh", patch, "-dehout", patch + ".log", "-nosound", "-nomusic"},
            [&](pid_t pid, const std::string& out) {
              return out.find(loading) != std::string::npos &&
                     dvtest::Slurp(logPath).find(loading) != std::string::npos && !HoldsOpen(pid, logPath);
            });
  std::string log = dvtest::Slurp(dir.file(patch + ".log"));
  std::size_t at = log.find(loading);
  return at == std::string::npos ? std::string() : log.substr(at + loading.size());
}

// The lines chocolate-doom warns on, and any error it names the patch in.
std::set<int> Warned(const std::string& output, const std::string& patch, std::string& errors) {
  std::set<int> lines;
  std::istringstream in(output);
  const std::regex warning("^" + patch + ":([0-9]+): warning: .*");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, m, warning)) {
      lines.insert(std::stoi(m[1]));
    } else if (line.rfind(patch + ":", 0) == 0 || line.find("rror") != std::string::npos) {
      errors += line + "\n";
    }
  }
  return lines;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
  return lines;
}

std::set<int> NotedLines(const dv::patch::PatchReading& r) {
  std::set<int> lines;
  for (const auto& n : r.notes) lines.insert(n.line);
  return lines;
}

std::vector<dvtest::PatchCase> Cases(const std::function<bool(const dvtest::PatchCase&)>& which) {
  std::vector<dvtest::PatchCase> cases;
  for (const dvtest::PatchCase& c : dvtest::PatchCases())
    if (which(c)) cases.push_back(c);
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<dvtest::PatchCase>& info) { return info.param.what; }

// One patch of the table as case.deh in a scratch directory, for the client
// found among `names`, with the free game.
class PatchInClient : public ::testing::TestWithParam<dvtest::PatchCase> {
 protected:
  template <std::size_t N>
  void Prepare(const char* const (&names)[N], const char* what) {
    client = FirstPresent(names, N);
    iwad = FirstPresent(kIwads, std::size(kIwads));
    NEED(client, what);
    NEED(iwad, "freedoom");
    const std::string& text = GetParam().text;
    dvtest::WriteBytes(dir.file("case.deh"), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::string client, iwad;
  dvtest::TempDir dir;
};

class ChocolateReads : public PatchInClient {
  void SetUp() override { Prepare(kChocolate, "chocolate-doom"); }
};

TEST_P(ChocolateReads, WarnsOnNoLineImportTakesAndOnNoLineImportLeavesUnnoted) {
  const dvtest::PatchCase& c = GetParam();
  const std::string output = LoadInChocolate(client, iwad, dir, "case.deh");
  ASSERT_NE(output.find(kStartedUp), std::string::npos) << output;
  std::string errors;
  const std::set<int> warned = Warned(output, "case.deh", errors);
  EXPECT_EQ(errors, "") << output;
  EXPECT_EQ(warned, std::set<int>(c.warns.begin(), c.warns.end())) << output;

  const dv::patch::PatchReading r = dv::patch::ReadPatch(c.text);
  const std::set<int> noted = NotedLines(r);
  for (int line : warned) EXPECT_TRUE(noted.count(line)) << "line " << line << " draws no note\n" << output;
  for (int line : r.taken) EXPECT_FALSE(warned.count(line)) << "line " << line << " was taken\n" << output;
}

INSTANTIATE_TEST_SUITE_P(Patches, ChocolateReads,
                         ::testing::ValuesIn(Cases([](const dvtest::PatchCase& c) { return c.chocolateTakes; })),
                         CaseName);

// The patches the table says chocolate-doom alone refuses whole.
class ChocolateRefuses : public PatchInClient {
  void SetUp() override { Prepare(kChocolate, "chocolate-doom"); }
};

TEST_P(ChocolateRefuses, ThePatchWhole) {
  const std::string output = LoadInChocolate(client, iwad, dir, "case.deh");
  EXPECT_NE(output.find("Error parsing dehacked file"), std::string::npos) << output;
  EXPECT_EQ(output.find(kStartedUp), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Patches, ChocolateRefuses,
                         ::testing::ValuesIn(Cases([](const dvtest::PatchCase& c) { return !c.chocolateTakes; })),
                         CaseName);

class DsdaReads : public PatchInClient {
  void SetUp() override { Prepare(kDsda, "dsda-doom"); }
};

TEST_P(DsdaReads, ProcessesEveryFieldImportTakesWithoutANote) {
  const dvtest::PatchCase& c = GetParam();
  const std::string log = LoadInDsda(client, iwad, dir, "case.deh");
  ASSERT_FALSE(log.empty()) << "no log of case.deh";

  const dv::patch::PatchReading r = dv::patch::ReadPatch(c.text);
  const std::set<int> noted = NotedLines(r);
  const std::vector<std::string> lines = TextLines(c.text);
  for (int taken : r.taken) {
    if (noted.count(taken)) continue;  // the note says how dsda-doom reads it
    const std::string line = lines.at(static_cast<std::size_t>(taken - 1));
    std::string key = line.substr(0, line.find('='));
    key = key.substr(key.find_first_not_of(" \t"));
    key = key.substr(0, key.size() - 1);  // the character before "="
    const bool misc = key.find("Initial") == 0;
    if (misc) {
      EXPECT_NE(log.find("Processing Misc item '" + key + "'\n"), std::string::npos) << line << "\n" << log;
      EXPECT_EQ(log.find("Invalid misc item string index for '" + key + "'"), std::string::npos) << line;
    } else {
      EXPECT_NE(log.find("Processing Ammo at index "), std::string::npos) << line << "\n" << log;
      EXPECT_EQ(log.find("Invalid ammo string index for '" + key + "'"), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Bad data pair in '" + line + "'"), std::string::npos) << line << "\n" << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Patches, DsdaReads,
                         ::testing::ValuesIn(Cases([](const dvtest::PatchCase& c) { return !c.refusal; })), CaseName);

// The whole exported patch: both clients take all ten without a word.
TEST(PatchClient, BothClientsLoadTheExportedPatchWithoutAWarning) {
  const std::string chocolate = FirstPresent(kChocolate, std::size(kChocolate));
  const std::string dsda = FirstPresent(kDsda, std::size(kDsda));
  const std::string iwad = FirstPresent(kIwads, std::size(kIwads));
  NEED(chocolate, "chocolate-doom");
  NEED(dsda, "dsda-doom");
  NEED(iwad, "freedoom");

  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  dvtest::CommandOptions o;
  o.directory = dir.path();
  dvtest::CommandResult exported = dvtest::RunCommand(DV_PATCH_BINARY, {"export"}, o);
  ASSERT_EQ(exported.code, 0) << exported.err;
  std::ofstream(dir.file("ours.deh"), std::ios::binary) << exported.out;

  std::string output = LoadInChocolate(chocolate, iwad, dir, "ours.deh");
  EXPECT_NE(output.find(" loading ours.deh\n"), std::string::npos) << output;
  EXPECT_NE(output.find(kStartedUp), std::string::npos) << output;
  std::string errors;
  EXPECT_EQ(Warned(output, "ours.deh", errors), std::set<int>{}) << output;
  EXPECT_EQ(errors, "") << output;

  const std::string log = LoadInDsda(dsda, iwad, dir, "ours.deh");
  for (const char* item : {"Initial Health", "Initial Bullets"})
    EXPECT_NE(log.find("Processing Misc item '" + std::string(item) + "'\n"), std::string::npos) << log;
  for (int n = 0; n < 4; ++n)
    EXPECT_NE(log.find("Processing Ammo at index " + std::to_string(n) + ": Ammo\n"), std::string::npos) << log;
  for (const char* complaint : {"Invalid", "Bad data pair", "Unmatched Block: 'Ammo", "Unmatched Block: 'Misc"})
    EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;

  // The same check sees a field the client does not know, on its line.
  std::string bad = exported.out;
  const std::string after = "Ammo 1 (Shells)\n";
  std::size_t at = bad.find(after);
  ASSERT_NE(at, std::string::npos);
  bad.insert(at + after.size(), "Bogus Field = 1\n");
  const int line =
      1 + static_cast<int>(std::count(bad.begin(), bad.begin() + static_cast<long>(at + after.size()), '\n'));
  std::ofstream(dir.file("bad.deh"), std::ios::binary) << bad;
  output = LoadInChocolate(chocolate, iwad, dir, "bad.deh");
  EXPECT_EQ(Warned(output, "bad.deh", errors), std::set<int>{line}) << output;
}

}  // namespace
