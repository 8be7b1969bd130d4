// The ways the console stops the program. Each is thrown where it happens and
// caught in the program's one place for ends, which turns it into the report
// and the exit code.
#pragma once

namespace dv {

// An argument the console cannot act on (a place off the screen, a colour out
// of range, a negative count) or an 80 by 50 screen the display refuses. The
// site is kept: the report names each one by its own address. The builtins
// as default arguments give the thrower's site on every compiler the program
// is built with (std::source_location is missing from some); FailFile takes
// its site the same way.
struct ConsoleError {
  const char* file;
  unsigned line;
  explicit ConsoleError(const char* atFile = __builtin_FILE(), unsigned atLine = __builtin_LINE())
      : file(atFile), line(atLine) {}
};

// Ctrl+C in the line editor: "*Break*" after the typed text, exit code 0.
struct BreakStop {};

// The end DrawBox takes after its own report.
struct BoxErrorEnd {};

}  // namespace dv
