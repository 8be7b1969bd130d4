#include <cstdio>
#include <optional>

#include "platform/files/SignalHold.h"
#include "platform/files/StandardDescriptors.h"
#include "program/CommandLine.h"
#include "program/Program.h"
#if defined(_WIN32)
#include "platform/win32/ConsoleHost.h"
#elif defined(__EMSCRIPTEN__)
#include "platform/web/WebHost.h"
#else
#include <unistd.h>

#include "platform/terminal/TerminalHost.h"
#include "platform/terminal/device/TerminalSignals.h"
#endif

int main(int argc, char** argv) {
  // Before anything is opened: DOOM.EXE must never become standard output.
  if (!dv::OpenClosedStandardDescriptors()) return 255;
  // Output into a file past the size limit fails instead of ending the run.
  dv::FileSizeLimitFails limitFails;
  if (auto code = dv::AnswerInfoRequest(argc, argv)) return *code;
  int code = 0;
#if defined(_WIN32)
  {
    // The host is gone before main returns, so the console is back first.
    dv::win32::ConsoleHost host;
    code = dv::RunProgram(host);
  }
#elif defined(__EMSCRIPTEN__)
  {
    dv::web::WebHost host;
    code = dv::RunProgram(host);
  }
  dv::web::WebHost::ReportEnd(code);
#else
  std::optional<dv::TerminalHost::Size> tooSmall;
  {
    // The host is gone before main returns, so the terminal is back first.
    dv::TerminalHost host;
    code = dv::RunProgram(host);
    tooSmall = host.RefusedSize();
  }
  // After the end, where the report on standard output stays as it is.
  if (tooSmall && isatty(STDERR_FILENO))
    std::fputs(dv::TooSmallHint(tooSmall->columns, tooSmall->rows).c_str(), stderr);
  // Told to end by a signal: end as that signal would have ended us.
  if (int sig = dv::termsig::StopSignal()) dv::termsig::EndAsSignal(sig);
#endif
  return code;
}
