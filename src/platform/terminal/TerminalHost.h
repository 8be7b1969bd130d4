// The host on the controlling terminal, on terminfo alone: the terminal's
// capabilities from its entry (Terminfo), its modes and every change made
// to it with the way back (TerminalModes), every byte for it in one buffer
// (TerminalOutput), keys read and decoded straight
// from it (TerminalInput), cells drawn by TerminalPainter. Every byte goes
// to the terminal device itself, so standard output can be redirected.
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/Host.h"
#include "platform/terminal/ColorMap.h"
#include "platform/terminal/ProcessPolicy.h"
#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalModes.h"
#include "platform/terminal/TerminalOutput.h"
#include "platform/terminal/TerminalPainter.h"
#include "platform/terminal/TerminalRequests.h"
#include "platform/terminal/Terminfo.h"

namespace dv {

class TerminalHost final : public Host {
 public:
  // `device` is the terminal to run on; tests pass a pseudo-terminal.
  explicit TerminalHost(const std::string& device = "/dev/tty");
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  bool OpenScreen() override;
  void Present(const CellGrid& cells, const CursorView& cursor) override;
  void RestoreScreen() override;
  bool ScreenOpen() const override { return open_; }
  void Bell() override;
  std::optional<Key> TakeKey() override;
  void WaitForKey() override;
  void DiscardTypeahead() override;
  void Pause(int milliseconds) override;
  bool StdinIsConsole() const override;
  bool StdoutIsConsole() const override;
  void WriteStdout(std::string_view text) override;
  void DisableBreak() override;
  void RestoreBreak() override;

  ColorDepth Depth() const { return depth_; }
  // The size of a terminal that was too small for the screen, once that
  // refused it.
  struct Size {
    int columns;
    int rows;
  };
  std::optional<Size> RefusedSize() const { return refusedSize_; }
  int EscDelayMs() const { return escDelayMs_; }

 private:
  using Clock = std::chrono::steady_clock;
  using Step = TerminalModes::Step;

  bool SameTerminal(int fd) const;
  bool StartScreen(const char* termName);
  void EndScreen();
  void EnterKeyMode();
  void Draw();
  void HandleEvents();
  void Resized();
  void Suspend();
  void Continued(bool afterStop);
  // The terminal's answers (TerminalReplies.cpp).
  using Request = TerminalRequests::Request;
  void AskTerminal();
  void TakeReplies();
  void AwaitAnswer(std::optional<Request> request, Clock::time_point until);
  void AwaitShapeAnswer();
  void AwaitLateAnswers();
  void EnableKittyKeys();
  std::string ShapeBack() const;

  ProcessPolicy policy_;  // first in, last out
  std::string device_;
  int fd_ = -1;    // the terminal: modes and every byte of output
  int inFd_ = -1;  // the same terminal opened again, non-blocking, for keys
  int escDelayMs_ = 25;
  TerminalOutput output_{-1};           // every byte for the terminal
  std::optional<TerminalModes> modes_;  // while the terminal is usable
  std::unique_ptr<Terminfo> info_;
  TerminalInput input_{-1, 25};
  bool breakOff_ = false;

  bool open_ = false;
  std::size_t openDepth_ = 0;  // the undo stack's depth before the screen
  int rows_ = 0, columns_ = 0;
  ColorDepth depth_ = ColorDepth::None;
  TerminalPainter painter_;
  CellGrid model_{};  // what the console last asked for
  CursorView modelCursor_{};
  bool repaint_ = true;

  ShapeControl shapeControl_ = ShapeControl::None;
  TerminalRequests requests_;
  int startShape_ = -1;      // the DECSCUSR number it reported; -1 unknown
  bool kittyKeys_ = false;   // it has the kitty keyboard protocol
  bool syncOutput_ = false;  // it has synchronized output (mode 2026)
  unsigned short startRows_ = 0, startColumns_ = 0;
  std::optional<Size> refusedSize_;
};

}  // namespace dv
