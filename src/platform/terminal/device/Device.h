// The terminal for the whole run: the device opened twice (once for the
// modes and every byte of output, once non-blocking for keys), its one undo
// stack of modes, its output and its input, the process policy held around
// them all, and the break key. It does not know whether a screen is up;
// the host says so where it matters.
#pragma once

#include <optional>
#include <string>

#include "platform/terminal/device/ProcessPolicy.h"
#include "platform/terminal/device/TerminalInput.h"
#include "platform/terminal/device/TerminalModes.h"
#include "platform/terminal/device/TerminalOutput.h"
#include "platform/terminal/keys/TerminalAnswers.h"

namespace dv {

class Device {
 public:
  // `path` is the terminal to run on; tests pass a pseudo-terminal.
  explicit Device(const std::string& path);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // It is a terminal whose modes could be read; without it there is no
  // undo stack and nothing is ever sent.
  bool Usable() const { return modes_.has_value(); }
  TerminalModes& Modes() { return *modes_; }
  TerminalOutput& Output() { return output_; }
  TerminalInput& Input() { return input_; }
  int Fd() const { return fd_; }
  // `fd` is this terminal.
  bool IsThis(int fd) const;
  // The terminal's answers read so far, taken out of the key input.
  TerminalAnswers::News TakeAnswers(TerminalAnswers& answers);

  // Keys read raw and unechoed without the screen, from the first wait on.
  void EnterKeyMode();
  // The screen given back: its key mode ends, and the break key stays off
  // if it was taken away.
  void LeaveKeyMode();
  // The screen's raw mode has no break key anyway; `now` is false while it
  // is up, and the break key is taken away for good once it is given back.
  void DisableBreak(bool now);
  void RestoreBreak();

 private:
  using Step = TerminalModes::Step;

  ProcessPolicy policy_;  // first in, last out
  std::string path_;
  int fd_ = -1;                         // the terminal: modes and every byte of output
  int inFd_ = -1;                       // the same terminal opened again, non-blocking, for keys
  TerminalOutput output_{-1};           // every byte for the terminal
  std::optional<TerminalModes> modes_;  // while the terminal is usable
  TerminalInput input_{-1, 25};
  bool breakOff_ = false;
};

// The locale's character set is UTF-8: it decides how glyphs are drawn and
// typed text read.
bool Utf8Locale();

}  // namespace dv
