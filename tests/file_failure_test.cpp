// Every file failure provoked for real on DOOM.EXE in a scratch directory:
// the report's exact text, the exit code, and the bytes of the file after it.
// Whatever needs a privilege runs in a forked child so that nothing (a mount,
// a lowered capability, a signal disposition) outlives the test.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/memory/MemoryHost.h"
#include "program/Program.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr const char* kFileNotFound = "File not found";
constexpr const char* kPathNotFound = "Path not found";
constexpr const char* kAccess = "Path/File access error";
constexpr const char* kPermission = "Permission denied";
constexpr const char* kTooMany = "Too many files";
constexpr const char* kDiskFull = "Disk full";
constexpr const char* kIllegal = "Illegal function call";

// The whole of standard output when it is not the console: the report alone.
::testing::AssertionResult IsReport(const std::string& out, const std::string& message) {
  static const std::string tail = " in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
  if (std::regex_match(out, std::regex("\r\n" + message + tail))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want the report of \"" << message << "\", got \"" << out << "\"";
}

// Keys: SUPER VALUES (item 13), then Esc and SAVE CHANGES. Each key is its
// own batch, so every screen is shown. And: straight to item 15, save.
const std::string kSuperThenSave = "PPPPPPPPPPPP\r\x1b\r";
const std::string kSaveAtOnce = "HH\r";

struct Outcome {
  int code = -1;
  std::string out;
  std::string panelRow3;  // "INITIAL HEALTH :" and its value, as first shown
  int opens = 0;
};

Outcome RunEditor(const std::string& dir, const std::string& keys = "", bool can80x50 = true) {
  MemoryHost host;
  host.stdoutConsole = false;
  host.can80x50 = can80x50;
  for (char k : keys) host.Type(std::string(1, k));
  Outcome o;
  o.code = RunProgram(host, dir);
  o.out = host.stdoutText;
  o.opens = host.opens;
  if (!host.frames.empty()) o.panelRow3 = dvtest::RowText(host.frames.front().cells, 3, 2, 22);
  return o;
}

std::string Encode(const Outcome& o) { return std::to_string(o.code) + "\n" + o.panelRow3 + "\n" + o.out; }

Outcome Decode(const std::string& text) {
  Outcome o;
  auto first = text.find('\n');
  auto second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos) {
    o.out = "<child said: " + text + ">";
    return o;
  }
  o.code = std::stoi(text.substr(0, first));
  o.panelRow3 = text.substr(first + 1, second - first - 1);
  o.out = text.substr(second + 1);
  return o;
}

// The built program itself, in `dir`, with standard output into a pipe and no
// terminal: the report is plain text and no key is awaited.
struct BinaryResult {
  int code = -1;
  std::string out;
};

BinaryResult RunBinary(const std::string& dir) {
  dvtest::TempDir outDir;
  std::string out = outDir.file("stdout");
  dvtest::ChildResult r = dvtest::InChild(
      [&]() -> std::string {
        setsid();
        if (chdir(dir.c_str()) != 0) return "chdir failed";
        int in = open("/dev/null", O_RDONLY);
        int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(to, 1);
        execl(DV_BINARY, DV_BINARY, static_cast<char*>(nullptr));
        return "exec failed";
      },
      60s);
  BinaryResult b;
  if (r.exited) b.code = WEXITSTATUS(r.status);
  Bytes bytes = dvtest::ReadBytes(out);
  b.out.assign(bytes.begin(), bytes.end());
  if (!r.text.empty()) b.out += "<" + r.text + ">";
  return b;
}

// Open, read, modify and close events on one path, in order.
class Watch {
 public:
  explicit Watch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wd_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
  }
  ~Watch() { close(fd_); }
  bool ok() const { return fd_ >= 0 && wd_ >= 0; }
  std::string Events() {
    std::string seen;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->mask & IN_OPEN) seen += "open ";
        if (e->mask & IN_ACCESS) seen += "read ";
        if (e->mask & IN_MODIFY) seen += "write ";
        if (e->mask & IN_CLOSE_NOWRITE) seen += "close ";
        if (e->mask & IN_CLOSE_WRITE) seen += "close-rw ";
        p += sizeof(inotify_event) + e->len;
      }
    return seen;
  }

 private:
  int fd_ = -1;
  int wd_ = -1;
};

int OpenDescriptors() {
  int n = 0;
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) (void)entry, ++n;
  return n;
}

// --- Failures at start-up: nothing may be read or written ---------------------------

struct StartCase {
  const char* what;
  const char* message;
  std::function<void(const dvtest::TempDir&)> make;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class StartUpFailure : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpFailure, ReportsAndExits255InProcessAndAsTheBinary) {
  const StartCase& c = GetParam();
  dvtest::TempDir dir;
  std::string file = dir.file("DOOM.EXE");
  c.make(dir);
  struct stat before {};
  const bool existed = lstat(file.c_str(), &before) == 0;

  // In a child: a blocking open must fail the test, not hang it.
  dvtest::ChildResult child = dvtest::InChild([&] { return Encode(RunEditor(dir.path())); }, 30s);
  ASSERT_TRUE(child.exited) << child.text;
  Outcome o = Decode(child.text);
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, c.message));
  EXPECT_EQ(o.opens, 0) << "the screen was touched";

  BinaryResult b = RunBinary(dir.path());
  EXPECT_EQ(b.code, 255);
  EXPECT_TRUE(IsReport(b.out, c.message));

  struct stat after {};
  EXPECT_EQ(lstat(file.c_str(), &after) == 0, existed);
  if (existed) {
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  // Nothing was created next to it either (only DOOM.EXE as made above).
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  EXPECT_EQ(entries, existed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    RealRefusals, StartUpFailure,
    ::testing::Values(
        StartCase{"NoFile", kFileNotFound, [](const dvtest::TempDir&) {}},
        StartCase{"DanglingSymlink", kFileNotFound,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(symlink("gone/DOOM.EXE", d.file("DOOM.EXE").c_str()), 0); }},
        StartCase{"SymlinkLoop", kPathNotFound,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(symlink("DOOM.EXE", d.file("DOOM.EXE").c_str()), 0); }},
        StartCase{"Directory", kAccess,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(mkdir(d.file("DOOM.EXE").c_str(), 0755), 0); }},
        StartCase{"Fifo", kAccess,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(mkfifo(d.file("DOOM.EXE").c_str(), 0644), 0); }},
        StartCase{"SymlinkToDevNull", kAccess,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(symlink("/dev/null", d.file("DOOM.EXE").c_str()), 0); }},
        StartCase{"SymlinkToDevFull", kAccess,
                  [](const dvtest::TempDir& d) { ASSERT_EQ(symlink("/dev/full", d.file("DOOM.EXE").c_str()), 0); }}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.what); });

TEST(FileFailure, AMissingPathComponentIsPathNotFound) {
  // The directory given is a regular file: DOOM.EXE/DOOM.EXE gives ENOTDIR.
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  Outcome o = RunEditor(dir.file("DOOM.EXE"));
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, kPathNotFound));
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

TEST(FileFailure, SpecialFilesAreRefusedBeforeAnythingIsRead) {
  dvtest::TempDir dir;
  const std::string file = dir.file("DOOM.EXE");

  // A FIFO with data waiting: the data is still there afterwards.
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  int fifo = open(file.c_str(), O_RDWR | O_NONBLOCK);  // keeps it open without blocking
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(write(fifo, "abc", 3), 3);
  {
    Watch watch(file);
    ASSERT_TRUE(watch.ok());
    dvtest::ChildResult child = dvtest::InChild([&] { return Encode(RunEditor(dir.path())); }, 30s);
    ASSERT_TRUE(child.exited) << child.text;
    EXPECT_TRUE(IsReport(Decode(child.text).out, kAccess));
    EXPECT_EQ(watch.Events(), "open close ");
  }
  char got[8] = {};
  EXPECT_EQ(read(fifo, got, sizeof got), 3);
  EXPECT_STREQ(got, "abc");
  close(fifo);
  unlink(file.c_str());

  // A character device node of its own (the null device) and a directory:
  // opened once by the existence check, looked at, closed, never read.
  ASSERT_EQ(mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
  for (int round = 0; round < 2; ++round) {
    Watch watch(file);
    ASSERT_TRUE(watch.ok());
    Outcome o = RunEditor(dir.path());
    EXPECT_EQ(o.code, 255);
    EXPECT_TRUE(IsReport(o.out, kAccess));
    EXPECT_EQ(watch.Events(), "open close ") << (round == 0 ? "device" : "directory");
    if (round == 0) {
      ASSERT_EQ(unlink(file.c_str()), 0);
      ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    }
  }
}

TEST(FileFailure, NoFreeDescriptorIsTooManyFiles) {
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  // A whole run first: a sanitizer's type check needs a descriptor of its
  // own the first time it meets a type, and must not be what fails below.
  ASSERT_EQ(RunEditor(dir.path(), "\x1b").code, 0);
  int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  close(lowest);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  struct rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int probeErrno = errno;
  Outcome o = RunEditor(dir.path(), "\x1b");
  setrlimit(RLIMIT_NOFILE, &old);
  if (probe >= 0) close(probe);
  ASSERT_LT(probe, 0) << "the limit did not take";
  ASSERT_EQ(probeErrno, EMFILE);
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, kTooMany));
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

TEST(FileFailure, No80x50OpensTheFileReadWriteAndClosesItLeavingTheScreen) {
  dvtest::TempDir dir;
  const Bytes sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  Watch watch(dir.file("DOOM.EXE"));
  ASSERT_TRUE(watch.ok());
  const int descriptors = OpenDescriptors();
  MemoryHost host;
  host.can80x50 = false;
  host.stdoutConsole = false;
  EXPECT_EQ(RunProgram(host, dir.path()), 255);
  EXPECT_TRUE(IsReport(host.stdoutText, kIllegal));
  // The existence check, then the game file opened for writing, then closed;
  // nothing read, nothing written.
  EXPECT_EQ(watch.Events(), "open close open close-rw ");
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(host.opens, 0);
  EXPECT_TRUE(host.frames.empty());
  for (const Cell& cell : host.shown) EXPECT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

// --- The file busy as a running program ---------------------------------------------

TEST(FileFailure, ARunningProgramsImageIsPermissionDenied) {
  dvtest::TempDir dir;
  const std::string file = dir.file("DOOM.EXE");
  std::string sleeper;
  for (const char* p : {"/usr/bin/sleep", "/bin/sleep"})
    if (access(p, X_OK) == 0) sleeper = p;
  ASSERT_FALSE(sleeper.empty());
  std::filesystem::copy_file(sleeper, file);
  ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(dvtest::kFullSize)), 0);
  ASSERT_EQ(chmod(file.c_str(), 0755), 0);
  const Bytes before = dvtest::ReadBytes(file);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(file.c_str(), "DOOM.EXE", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  // Busy only once the exec is done.
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  const bool running = dvtest::WaitUntil(
      [&] {
        std::error_code ec;
        return std::filesystem::read_symlink(exe, ec) == std::filesystem::path(file);
      },
      20s);
  ASSERT_TRUE(running) << "DOOM.EXE never ran";
  int fd = open(file.c_str(), O_RDWR);
  int err = errno;
  if (fd >= 0) {
    close(fd);
    GTEST_SKIP() << "this kernel lets a running program's file be opened for writing";
  }
  ASSERT_EQ(err, ETXTBSY);

  Outcome o = RunEditor(dir.path(), "\x1b");
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, kPermission));
  BinaryResult b = RunBinary(dir.path());
  EXPECT_EQ(b.code, 255);
  EXPECT_TRUE(IsReport(b.out, kPermission));
  EXPECT_TRUE(dvtest::ReadBytes(file) == before);
}

// --- A read-only file: loads and shows, fails at the first write -----------------

// Drops the right to ignore file permissions, as a user without it has.
bool DropDacOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE}) {
    data[0].effective &= ~(1u << bit);
    data[0].permitted &= ~(1u << bit);
    data[0].inheritable &= ~(1u << bit);
  }
  return syscall(SYS_capset, &header, data) == 0;
}

// What an open for writing gets, as text: "ok" or the errno's name.
std::string WriteOpenRefusal(const std::string& file) {
  std::string result;
  for (int mode : {O_RDWR, O_WRONLY}) {
    int fd = open(file.c_str(), mode | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      result += "ok ";
    } else {
      result += std::string(strerrorname_np(errno)) + " ";
    }
  }
  return result;
}

class ReadOnlyFile : public ::testing::Test {
 protected:
  dvtest::TempDir dir;
  std::string file = dir.file("DOOM.EXE");
  Bytes sample = dvtest::SampleBytes();
  void SetUp() override { dvtest::WriteBytes(file, sample); }

  // Loaded and shown, then refused at the fixed bytes: nothing written.
  void ExpectShownThenRefusedAtTheFirstWrite(const Outcome& o) {
    EXPECT_EQ(o.code, 255);
    EXPECT_TRUE(IsReport(o.out, kAccess));
    EXPECT_EQ(o.panelRow3, "INITIAL HEALTH :  100");
    EXPECT_TRUE(dvtest::ReadBytes(file) == sample);
  }
};

TEST_F(ReadOnlyFile, ModeBitsForAUserWithoutOverride) {
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    if (getuid() == 0 && !DropDacOverride()) return "capset failed";
    std::string refusal = WriteOpenRefusal(file);
    if (refusal != "EACCES EACCES ") return "precondition: open for writing gave " + refusal;
    return Encode(RunEditor(dir.path(), kSaveAtOnce));
  });
  ASSERT_TRUE(child.exited);
  ExpectShownThenRefusedAtTheFirstWrite(Decode(child.text));
}

// Opening for reading is the existence check, so a file that may only be
// written is refused there, before the screen is touched.
TEST_F(ReadOnlyFile, AWriteOnlyFileIsRefusedByTheExistenceCheck) {
  ASSERT_EQ(chmod(file.c_str(), 0222), 0);
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    if (getuid() == 0 && !DropDacOverride()) return "capset failed";
    std::string refusal = WriteOpenRefusal(file);
    if (refusal != "EACCES ok ") return "precondition: open for writing gave " + refusal;
    return Encode(RunEditor(dir.path(), kSaveAtOnce));
  });
  ASSERT_TRUE(child.exited);
  Outcome o = Decode(child.text);
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, kAccess));
  EXPECT_EQ(o.opens, 0);
  EXPECT_TRUE(dvtest::ReadBytes(file) == sample);
}

TEST_F(ReadOnlyFile, ImmutableFile) {
  int fd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    close(fd);
    GTEST_SKIP() << "this file system has no inode flags";
  }
  int immutable = flags | FS_IMMUTABLE_FL;
  int set = ioctl(fd, FS_IOC_SETFLAGS, &immutable);
  int err = errno;
  struct Unset {
    int fd, flags;
    ~Unset() {
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
      close(fd);
    }
  } unset{fd, flags};
  if (set != 0 && err == EPERM && geteuid() != 0) GTEST_SKIP() << "setting the immutable flag needs root";
  ASSERT_EQ(set, 0) << strerror(err);
  ASSERT_EQ(WriteOpenRefusal(file), "EPERM EPERM ");
  ExpectShownThenRefusedAtTheFirstWrite(RunEditor(dir.path(), kSaveAtOnce));
}

TEST_F(ReadOnlyFile, ReadOnlyMount) {
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0) return std::string("skip: unshare: ") + strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "private mounts failed";
    if (mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0) return "bind failed";
    if (mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return "remount failed";
    std::string refusal = WriteOpenRefusal(file);
    if (refusal != "EROFS EROFS ") return "precondition: open for writing gave " + refusal;
    return Encode(RunEditor(dir.path(), kSaveAtOnce));
  });
  ASSERT_TRUE(child.exited);
  if (child.text.rfind("skip:", 0) == 0 && geteuid() != 0) GTEST_SKIP() << child.text;
  ExpectShownThenRefusedAtTheFirstWrite(Decode(child.text));
}

// --- Disk full: refused before the first write, the file as it was ----------------

TEST(FileFailure, AFileSizeLimitShortOfTheSaveIsDiskFullWithNothingWritten) {
  // The limit at the start of MaxBullets (that write would be refused) and
  // two bytes into it (two of four would be stored).
  for (std::size_t into : {0u, 2u}) {
    SCOPED_TRACE(into);
    dvtest::TempDir dir;
    const Bytes sample = dvtest::SampleBytes();
    dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
    dvtest::ChildResult child = dvtest::InChild([&] {
      signal(SIGXFSZ, SIG_DFL);  // as a shell would leave it
      const rlim_t cut = dvtest::Known("MaxBullets").offset + into;
      struct rlimit limit {
        cut, cut
      };
      setrlimit(RLIMIT_FSIZE, &limit);
      return Encode(RunEditor(dir.path(), kSuperThenSave));
    });
    if (!child.exited) {
      ADD_FAILURE() << "killed by signal " << WTERMSIG(child.status);
      continue;
    }
    Outcome o = Decode(child.text);
    EXPECT_EQ(o.code, 255);
    EXPECT_TRUE(IsReport(o.out, kDiskFull));
    EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == sample);
  }
}

TEST(FileFailure, AFullFileSystemIsDiskFullWithNothingWritten) {
  // A small tmpfs, DOOM.EXE sparse with only the page of the first four items
  // stored, then the rest of the space used up: the first four writes would
  // land in a stored page, MaxBullets needs a new one, which the save
  // reserves before it writes.
  dvtest::TempDir dir;
  dvtest::TempDir results;
  const std::string copy = results.file("after");
  const Bytes sample = dvtest::SampleBytes();
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t first = dvtest::kFixedBytesOffset / static_cast<std::size_t>(page) * static_cast<std::size_t>(page);
  dvtest::ChildResult child = dvtest::InChild([&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0) return std::string("skip: unshare: ") + strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "private mounts failed";
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) return "tmpfs failed";
    const std::string file = dir.file("DOOM.EXE");
    int fd = open(file.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(dvtest::kFullSize)) != 0) return "sparse file failed";
    if (pwrite(fd, sample.data() + first, static_cast<std::size_t>(page), static_cast<off_t>(first)) != page)
      return "page write failed";
    close(fd);
    int fill = open(dir.file("fill").c_str(), O_WRONLY | O_CREAT, 0644);
    std::vector<char> block(static_cast<std::size_t>(page), 'x');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    if (errno != ENOSPC) return "fill ended with " + std::string(strerror(errno));
    close(fill);
    int probe = open(dir.file("probe").c_str(), O_RDWR | O_CREAT, 0644);
    if (probe < 0 || pwrite(probe, "x", 1, 100000) >= 0 || errno != ENOSPC)
      return "precondition: a hole could be filled";
    close(probe);
    unlink(dir.file("probe").c_str());
    Outcome o = RunEditor(dir.path(), kSuperThenSave);
    std::filesystem::copy_file(file, copy);
    return Encode(o);
  });
  ASSERT_TRUE(child.exited);
  if (child.text.rfind("skip:", 0) == 0 && geteuid() != 0) GTEST_SKIP() << child.text;
  Outcome o = Decode(child.text);
  EXPECT_EQ(o.code, 255);
  EXPECT_TRUE(IsReport(o.out, kDiskFull));
  // The file as it was made: zeros but for one page.
  Bytes made(dvtest::kFullSize, 0);
  std::copy(sample.begin() + static_cast<std::ptrdiff_t>(first),
            sample.begin() + static_cast<std::ptrdiff_t>(first) + page,
            made.begin() + static_cast<std::ptrdiff_t>(first));
  EXPECT_TRUE(dvtest::ReadBytes(copy) == made);
}

}  // namespace
}  // namespace dv
