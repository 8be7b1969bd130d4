// Writes a stand-in DOOM.EXE: not the game, only a file of the right size that
// holds the game's usual starting values at the positions the editor uses, so
// the editor can be tried without the game.
//
//   make-sample-doom [--force] [--] [FILE]   (default: DOOM.EXE in the current directory)
//   make-sample-doom --help | --version
//
// An existing file is left alone unless --force is given: run by mistake in a
// game directory, this must not replace the real DOOM.EXE.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0  // Windows would turn each byte 10 into two
#endif

#include "platform/files/SignalHold.h"
#include "platform/files/StandardDescriptors.h"
#include "sample/SampleFile.h"

namespace {

void Usage(std::FILE* to, const char* name) {
  std::fprintf(to,
               "usage: %s [--force] [--] [FILE]\n"
               "Writes a stand-in DOOM.EXE (not the game) to FILE, default DOOM.EXE here,\n"
               "for trying doomvalues. An existing file is replaced only with --force.\n",
               name);
}

// The exit code after an answer on standard output: 1, with the reason,
// when it could not be written (standard output closed included).
int Answered(const char* name) {
  int error = EBADF;
  if (!dv::StandardDescriptorWasClosed(1)) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    error = errno;
  }
  std::fprintf(stderr, "%s: standard output: %s\n", name, std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: the file written must never become standard error.
  if (!dv::OpenClosedStandardDescriptors()) return 1;
  // Past the file-size limit the write fails and says so, instead of ending the run.
  dv::FileSizeLimitFails limitFails;
  const char* name = argc > 0 && argv[0] ? argv[0] : "doomvalues-make-sample";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  enum { kHelp = 'h', kVersion = 'V', kForce = 'f' };
  const option options[] = {{"help", no_argument, nullptr, kHelp},
                            {"version", no_argument, nullptr, kVersion},
                            {"force", no_argument, nullptr, kForce},
                            {nullptr, 0, nullptr, 0}};
  bool force = false;
  for (int opt; (opt = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    switch (opt) {
      case kHelp: Usage(stdout, name); return Answered(name);
      case kVersion: std::printf("%s %s\n", name, DV_VERSION); return Answered(name);
      case kForce: force = true; break;
      default: Usage(stderr, name); return 2;
    }
  }
  if (argc - optind > 1) {
    Usage(stderr, name);
    return 2;
  }
  const char* path = optind < argc ? argv[optind] : nullptr;
  if (!path) path = "DOOM.EXE";
  const std::vector<std::uint8_t> file = dv::sample::SampleFileBytes();
  int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_BINARY | (force ? O_TRUNC : O_EXCL), 0644);
  if (fd < 0) {
    if (errno == EEXIST)
      std::fprintf(stderr, "%s: already exists; not replaced (use --force to replace it)\n", path);
    else
      std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return 1;
  }
  std::size_t done = 0;
  while (done < file.size()) {
    ssize_t n = ::write(fd, file.data() + done, file.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "%s: %s\n", path, n < 0 ? std::strerror(errno) : "short write");
      ::close(fd);
      return 1;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return 1;
  }
  return 0;
}
