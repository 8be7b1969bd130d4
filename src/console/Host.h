// The host is what the console runs on: a real terminal, or memory in tests.
// It mirrors the console's cells and delivers keys; it knows nothing of the
// editor. Positions are 1-based, column before row.
#pragma once

#include <optional>
#include <string_view>

#include "console/Cell.h"
#include "console/Key.h"

namespace dv {

// Thrown by a host's wait when the program must stop from outside:
// a signal, or input that is gone for good (reported as SIGHUP).
struct HostInterrupted {
  int signal;
};

class Host {
 public:
  virtual ~Host() = default;

  // Switches to the 80 by 50 grid; false when the display cannot show it,
  // in which case nothing has changed.
  virtual bool OpenScreen() = 0;
  // Brings the display up to date with the console's cells and cursor.
  virtual void Present(const CellGrid& cells, const CursorView& cursor) = 0;
  // Puts back what was found at start. Safe to call more than once.
  virtual void RestoreScreen() = 0;
  virtual bool ScreenOpen() const = 0;

  virtual void Bell() = 0;

  // Takes the next waiting key; never waits.
  virtual std::optional<Key> TakeKey() = 0;
  // Blocks until a key is waiting. Throws HostInterrupted.
  virtual void WaitForKey() = 0;
  virtual void DiscardTypeahead() = 0;
  // A short pause (before the fatal report's key prompt).
  virtual void Pause(int milliseconds) = 0;

  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  // Plain text to standard output (the fatal report when it is redirected,
  // or when the screen is not open).
  virtual void WriteStdout(std::string_view text) = 0;

  // The break key stops nothing while the program runs; put back at the end.
  virtual void DisableBreak() = 0;
  virtual void RestoreBreak() = 0;
};

}  // namespace dv
