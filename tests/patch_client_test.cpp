// A real game client loads the exported patch without a word against it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/TestSupport.h"

namespace {

const char* const kClients[] = {"/usr/games/chocolate-doom", "/usr/bin/chocolate-doom"};
const char* const kIwads[] = {"/usr/share/games/doom/freedoom2.wad", "/usr/share/doom/freedoom2.wad"};
// Printed once every start-up step after the patches has run.
constexpr std::string_view kStartedUp = "ST_Init: Init status bar.";

std::string FirstPresent(const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (access(names[i], R_OK) == 0) return names[i];
  return {};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the client on the patch in `dir` with no display and no sound, waits
// until it has started up (or ended), then ends it by its process id. Its
// standard output and error, in the order written.
std::string LoadInClient(const std::string& client, const std::string& iwad, const dvtest::TempDir& dir,
                         const std::string& patch) {
  const std::string log = dir.file(patch + ".log");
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
    execlp("stdbuf", "stdbuf", "-oL", "-eL", client.c_str(), "-iwad", iwad.c_str(), "-deh", patch.c_str(), "-nosound",
           "-nomusic", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  dvtest::WaitUntil(
      [&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended || ReadText(log).find(kStartedUp) != std::string::npos;
      },
      std::chrono::seconds(60));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return ReadText(log);
}

// Every line that the client says about the patch, and every warning.
std::vector<std::string> Complaints(const std::string& output, const std::string& patch) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind(patch + ":", 0) == 0 || lower.find("warning") != std::string::npos ||
        lower.find("error") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

TEST(PatchClient, TheClientLoadsTheExportedPatchWithoutAWarning) {
  const std::string client = FirstPresent(kClients, std::size(kClients));
  const std::string iwad = FirstPresent(kIwads, std::size(kIwads));
  if (client.empty() || iwad.empty()) GTEST_SKIP() << "chocolate-doom or freedoom is not installed";

  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  dvtest::CommandOptions o;
  o.directory = dir.path();
  dvtest::CommandResult exported = dvtest::RunCommand(DV_PATCH_BINARY, {"export"}, o);
  ASSERT_EQ(exported.code, 0) << exported.err;
  std::ofstream(dir.file("ours.deh"), std::ios::binary) << exported.out;

  std::string output = LoadInClient(client, iwad, dir, "ours.deh");
  EXPECT_NE(output.find(" loading ours.deh\n"), std::string::npos) << output;
  EXPECT_NE(output.find(kStartedUp), std::string::npos) << output;
  EXPECT_EQ(Complaints(output, "ours.deh"), std::vector<std::string>{}) << output;

  // The same check sees a field the client does not know, on its line.
  std::string bad = exported.out;
  const std::string after = "Ammo 1 (Shells)\n";
  std::size_t at = bad.find(after);
  ASSERT_NE(at, std::string::npos);
  bad.insert(at + after.size(), "Bogus Field = 1\n");
  const int line =
      1 + static_cast<int>(std::count(bad.begin(), bad.begin() + static_cast<long>(at + after.size()), '\n'));
  std::ofstream(dir.file("bad.deh"), std::ios::binary) << bad;
  output = LoadInClient(client, iwad, dir, "bad.deh");
  EXPECT_EQ(Complaints(output, "bad.deh"), std::vector<std::string>{"bad.deh:" + std::to_string(line) +
                                                                    ": warning: Field named 'Bogus Field' not found"})
      << output;
}

}  // namespace
