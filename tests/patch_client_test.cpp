// Real game clients load the patches import reads: chocolate-doom warns on no
// line that import takes and on no line import is silent about; dsda-doom
// processes every field import takes where import notes no difference; and
// in each of the four the ten values, read from its memory once the patch is
// loaded, are what import's reading of that port says, or the port stops on
// the patch where the reading says it does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "patch/PatchText.h"
#include "patch/PortReading.h"
#include "support/CommandRun.h"
#include "support/PatchCases.h"
#include "support/TestSupport.h"

namespace {

const char* const kChocolate[] = {"/usr/games/chocolate-doom", "/usr/bin/chocolate-doom"};
const char* const kCrispy[] = {"/usr/games/crispy-doom", "/usr/bin/crispy-doom"};
const char* const kDsda[] = {"/usr/games/dsda-doom", "/usr/bin/dsda-doom"};
const char* const kWoof[] = {"/usr/games/woof", "/usr/bin/woof"};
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

// The patches it reads to the end.
INSTANTIATE_TEST_SUITE_P(
    Patches, DsdaReads, ::testing::ValuesIn(Cases([](const dvtest::PatchCase& c) {
      return !c.refusal && !dv::patch::ReadPatch(c.text).ports[static_cast<std::size_t>(dv::patch::Port::Dsda)].stops;
    })),
    CaseName);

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

// --- The ten values in each port's memory ---

// The state letter of /proc/PID/stat: T stopped, Z ended and not yet reaped.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
}

// The writable memory of the port's executable (its data and, right after
// it, its bss), by offset from where the executable is loaded.
struct Image {
  std::uintptr_t base = 0;
  std::vector<std::pair<std::uintptr_t, std::string>> regions;  // start, bytes
};

Image ReadImage(pid_t pid) {
  Image image;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink(proc + "/exe", ec).string();
  std::ifstream maps(proc + "/maps");
  int mem = open((proc + "/mem").c_str(), O_RDONLY);
  std::uintptr_t exeEnd = 0;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range, perms, offset, dev, inode, path;
    in >> range >> perms >> offset >> dev >> inode >> path;
    const std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    const bool ofExe = path == exe;
    const bool bss = path.empty() && start == exeEnd;
    if (!ofExe && !bss) continue;
    if (ofExe && image.base == 0) image.base = start;
    exeEnd = end;
    if (perms[1] != 'w') continue;
    std::string bytes(end - start, '\0');
    if (pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(start)) != static_cast<ssize_t>(bytes.size()))
      continue;
    image.regions.push_back({start - image.base, std::move(bytes)});
  }
  if (mem >= 0) close(mem);
  return image;
}

std::vector<std::uintptr_t> Offsets(const Image& image, std::int32_t value) {
  std::vector<std::uintptr_t> found;
  for (const auto& [start, bytes] : image.regions)
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::int32_t v;
      std::memcpy(&v, bytes.data() + i, 4);
      if (v == value) found.push_back(start + i);
    }
  return found;
}

std::optional<std::int32_t> At(const Image& image, std::uintptr_t offset) {
  for (const auto& [start, bytes] : image.regions)
    if (offset >= start && offset + 4 <= start + bytes.size()) {
      std::int32_t v;
      std::memcpy(&v, bytes.data() + (offset - start), 4);
      return v;
    }
  return std::nullopt;
}

struct PortClient {
  dv::patch::Port port;
  const char* what;
  std::vector<std::string> names;
};

std::string PortCaseName(const ::testing::TestParamInfo<PortClient>& info) {
  std::string name = info.param.what;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class PortMemory : public ::testing::TestWithParam<PortClient> {
 protected:
  void SetUp() override {
    std::vector<const char*> names;
    for (const std::string& n : GetParam().names) names.push_back(n.c_str());
    client = FirstPresent(names.data(), names.size());
    iwad = FirstPresent(kIwads, std::size(kIwads));
    NEED(client, GetParam().what);
    NEED(iwad, "freedoom");
  }

  // Loads the patch and reads the port's memory once it has applied it;
  // nullopt when the port ends first. `output` is what it wrote.
  std::optional<Image> Load(const std::string& text, std::string& output) {
    const std::string name = "p" + std::to_string(++runs) + ".deh";
    dvtest::WriteBytes(dir.file(name), std::vector<std::uint8_t>(text.begin(), text.end()));
    const bool logs = GetParam().port == dv::patch::Port::Dsda;
    const std::string loading = "Loading DEH file " + name + "\n";
    const std::string log = dir.file(name + ".log");
    std::vector<std::string> args{client, "-iwad", iwad, "-deh", name, "-nosound", "-nomusic"};
    if (logs) args.insert(args.end(), {"-dehout", name + ".log"});
    std::optional<Image> image;
    output = RunClient(dir, name, args, [&](pid_t pid, const std::string& out) {
      // dsda-doom says nothing once it has started; it closes the log once
      // it has read the last patch.
      const bool ready = logs ? out.find(loading) != std::string::npos &&
                                    dvtest::Slurp(log).find(loading) != std::string::npos && !HoldsOpen(pid, log)
                              : out.find(kStartedUp) != std::string::npos;
      if (!ready) return false;
      // A port that dies closes its log too: only a stopped one is read.
      kill(pid, SIGSTOP);
      char state = '?';
      dvtest::WaitUntil([&] { return (state = ProcessState(pid)) == 'T' || state == 'Z' || state == 'X'; },
                        std::chrono::seconds(10));
      if (state != 'T') return false;
      image = ReadImage(pid);
      return true;
    });
    return image;
  }

  // Where each of the ten lies: the one place that holds the first
  // sentinel in one run and the second in another, the first such place
  // where there are several (the rest are copies made from it).
  void Locate() {
    std::array<std::vector<std::uintptr_t>, 10> candidates;
    for (int run = 0; run < 2; ++run) {
      dv::GameValues sentinels;
      for (std::size_t f = 0; f < dv::patch::kPatchFields.size(); ++f)
        sentinels[dv::patch::kPatchFields[f].value] = Sentinel(run, f);
      const std::string text = dv::patch::WritePatch(sentinels, "sentinels", "1");
      std::string output;
      std::optional<Image> image = Load(text, output);
      ASSERT_TRUE(image) << output;
      for (std::size_t f = 0; f < 10; ++f) {
        std::vector<std::uintptr_t> at = Offsets(*image, Sentinel(run, f));
        if (run == 0) {
          candidates[f] = at;
        } else {
          std::vector<std::uintptr_t> both;
          std::set_intersection(candidates[f].begin(), candidates[f].end(), at.begin(), at.end(),
                                std::back_inserter(both));
          ASSERT_FALSE(both.empty()) << dv::patch::kPatchFields[f].name << " not found";
          offsets[f] = both.front();
        }
      }
    }
    std::string output;
    std::optional<Image> plain = Load(dvtest::kHead, output);
    ASSERT_TRUE(plain) << output;
    for (std::size_t f = 0; f < 10; ++f) defaults[f] = At(*plain, offsets[f]).value_or(INT32_MIN);
  }

  static std::int32_t Sentinel(int run, std::size_t f) {
    return (run == 0 ? 7340011 : 9120037) + static_cast<std::int32_t>(f) * 7919;
  }

  std::string client, iwad;
  dvtest::TempDir dir;
  int runs = 0;
  std::array<std::uintptr_t, 10> offsets{};
  std::array<std::int32_t, 10> defaults{};
};

// The patches the packages ship (woof's autoload patches, where installed)
// beside the table's.
std::vector<std::pair<std::string, std::string>> PatchesToLoad() {
  std::vector<std::pair<std::string, std::string>> patches;
  for (const dvtest::PatchCase& c : dvtest::PatchCases()) patches.push_back({c.what, c.text});
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/woof/autoload", ec))
    if (entry.path().extension() == ".deh") patches.push_back({entry.path().string(), dvtest::Slurp(entry.path())});
  return patches;
}

TEST_P(PortMemory, HoldsTheTenValuesAsImportReadsThatPort) {
  ASSERT_NO_FATAL_FAILURE(Locate());
  const std::size_t port = static_cast<std::size_t>(GetParam().port);
  for (const auto& [what, text] : PatchesToLoad()) {
    SCOPED_TRACE(what);
    const dv::patch::PatchReading r = dv::patch::ReadPatch(text);
    const dv::patch::PatchReading::PortValues& reading = r.ports[port];
    std::string output;
    std::optional<Image> image = Load(text, output);
    if (reading.stops) {
      EXPECT_FALSE(image) << "it applies the patch\n" << output;
      continue;
    }
    ASSERT_TRUE(image) << "it stops on the patch\n" << output;
    for (std::size_t f = 0; f < 10; ++f) {
      const auto& v = reading.values[static_cast<std::size_t>(dv::patch::kPatchFields[f].value)];
      if (v && (*v < INT32_MIN || *v > INT32_MAX)) continue;  // past int, as the C library takes it
      const std::int32_t want = v ? static_cast<std::int32_t>(*v) : defaults[f];
      EXPECT_EQ(At(*image, offsets[f]).value_or(INT32_MIN), want)
          << dv::patch::kPatchFields[f].block << " " << dv::patch::kPatchFields[f].number << " "
          << dv::patch::kPatchFields[f].name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortMemory,
    ::testing::Values(
        PortClient{dv::patch::Port::Chocolate, "chocolate-doom", {std::begin(kChocolate), std::end(kChocolate)}},
        PortClient{dv::patch::Port::Crispy, "crispy-doom", {std::begin(kCrispy), std::end(kCrispy)}},
        PortClient{dv::patch::Port::Dsda, "dsda-doom", {std::begin(kDsda), std::end(kDsda)}},
        PortClient{dv::patch::Port::Woof, "woof", {std::begin(kWoof), std::end(kWoof)}}),
    PortCaseName);

}  // namespace
