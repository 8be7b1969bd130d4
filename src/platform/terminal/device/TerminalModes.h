// The terminal's modes and everything done to it, with the way back.
//
// Each change made to the terminal is one step on an undo stack: the
// termios modes (the break key off, raw key reading, the screen's raw mode),
// the window size, the screen taken over, keypad mode, the cursor hidden,
// its shape. The end, a stop, a fatal signal and a crash all run the same
// undos, newest first; the string a signal handler writes is made from the
// stack whenever it changes.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/device/TerminalOutput.h"

namespace dv {

class TerminalModes {
 public:
  enum class Step {
    BreakOff,       // termios: the break key stops nothing
    KeyReading,     // termios: raw, unechoed key reading without the screen
    ScreenModes,    // termios: the screen's raw mode
    WindowSize,     // the window was asked to grow
    Screen,         // the screen taken over (alternate screen, ...)
    Keypad,         // keypad mode (application cursor keys)
    CursorHidden,   // the cursor hidden while the screen is open
    CursorShape,    // the cursor's shape changed
    KeyboardFlags,  // the kitty keyboard protocol's flags pushed
  };

  // `out` is the terminal's output (its descriptor the terminal whose modes
  // these are), `start` its modes as found.
  TerminalModes(TerminalOutput& out, const termios& start);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Makes a change: queues `apply` (termios steps set their modes at once)
  // and remembers `undo`. False, with nothing changed, when the terminal
  // refuses new modes.
  bool Push(Step step, std::string apply = {}, std::string undo = {});
  bool Has(Step step) const;
  // New strings for a step already made, for the next time it is undone or
  // made again (the cursor shape learnt late, a new window size).
  void Replace(Step step, std::string apply, std::string undo);
  // Bytes that come before every undo in an emergency (attributes off).
  void SetEmergencyLead(std::string lead);

  // How many steps there are; UndoTo(n) undoes and drops those above n,
  // newest first, flushing as it goes.
  std::size_t Depth() const { return steps_.size(); }
  // The depth just above `step` (UndoTo it keeps that step and all below);
  // the whole depth without it.
  std::size_t Above(Step step) const;
  void UndoTo(std::size_t depth);
  // Undoes one step wherever it is (the break key given back).
  void Drop(Step step);

  // Stopped: every step undone but remembered; the window keeps its size.
  // Until continued, an emergency undoes only what is still done.
  void UndoForStop();
  // Continued: after a stop every step again; without one (a stop we did not
  // see coming) the modes and keypad mode, which the shell may have reset.
  void Reapply(bool afterStop);

 private:
  struct Entry {
    Step step;
    std::string apply, undo;
  };
  static bool IsModes(Step step) {
    return step == Step::BreakOff || step == Step::KeyReading || step == Step::ScreenModes;
  }
  termios Wanted() const;
  bool SetModes(const termios& t);
  void Undo(const Entry& e);
  void Publish();

  TerminalOutput& out_;
  int fd_;
  termios start_;
  std::vector<Entry> steps_;
  std::string lead_;
  bool stopped_ = false;
};

// The screen's raw mode as curses sets it, from the modes found at start.
termios ScreenModesFrom(const termios& start);

}  // namespace dv
