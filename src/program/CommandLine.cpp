/*
 * Answers --help and --version on standard output and words the hint for a terminal that is too
 * small. AnswerInfoRequest hands the chosen text to Write, whose result becomes the exit code; an
 * empty result lets main go on to the editor. TooSmallHint only builds its line, and main prints
 * it.
 */
#include "program/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files/StandardDescriptors.h"

namespace dv {

namespace {

constexpr std::string_view kVersion = DV_VERSION;

constexpr std::string_view kUsage =
    "Usage: doomvalues [--help | --version]\n"
    "\n"
    "A full-screen editor for the eleven starting and ammunition values stored\n"
    "inside the game executable DOOM.EXE. It opens DOOM.EXE in the current\n"
    "directory; it takes no other arguments and no configuration. It needs a\n"
    "terminal of at least 80 columns by 50 rows. A save writes into DOOM.EXE\n"
    "at fixed positions, whatever the file is: keep a copy.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man doomvalues\n";

// 0, or 1 with the reason on standard error when the text could not be
// written (a full disk, a closed pipe, standard output closed): an answer
// nobody got is no success.
int Write(std::string_view text) {
  int error = EBADF;
  // A closed descriptor 1 has been filled with /dev/null by now, where a write would seem to
  // succeed, so it is asked about first and reported as EBADF.
  if (!StandardDescriptorWasClosed(1)) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a failure
    // already met in fwrite.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    error = errno;
  }
  std::fprintf(stderr, "doomvalues: standard output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

std::optional<int> AnswerInfoRequest(int argc, const char* const* argv) {
  // The first match wins, wherever it stands: "ignored --version" still prints the version.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return Write(kUsage);
    if (arg == "--version") return Write("doomvalues " + std::string(kVersion) + "\n");
  }
  return std::nullopt;
}

std::string TooSmallHint(int columns, int rows) {
  return "doomvalues: this terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
         " (columns x rows), the editor needs at least 80x50; how to get that: the README, section "
         "\"The terminal: 80 columns by 50 rows\", or man doomvalues, section DIAGNOSTICS\n";
}

}  // namespace dv
