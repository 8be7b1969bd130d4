// The host on the controlling terminal: ncursesw for terminfo, the terminal
// modes and the alternate screen; cells drawn by TerminalPainter; keys read
// straight from the terminal and decoded by KeyDecoder. Everything goes to
// the terminal device itself, so standard output can be redirected.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "console/Host.h"
#include "platform/ColorMap.h"
#include "platform/Glyphs.h"
#include "platform/KeyDecoder.h"
#include "platform/TerminalPainter.h"

struct screen;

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
  enum class ShapeControl { None, Decscusr, LinuxSoft };

  bool SameTerminal(int fd) const;
  void Send(std::string_view bytes) const;
  void ApplyShellModes();
  void EnterKeyMode();
  bool StartCurses();
  void EndCurses();
  TerminalCaps ReadCaps() const;
  void Draw();
  void HandleNotedSignals();
  void Resized();
  void Suspend();
  void Continued();
  std::size_t Pump();  // reads what is waiting; the byte count
  void BuildEmergency();
  void AskCursorShape();
  void AwaitShapeAnswer();
  std::string ShapeBack() const;

  std::string device_;
  int fd_ = -1;    // the terminal: modes, ncurses output, our own escapes
  int inFd_ = -1;  // the same terminal opened again, non-blocking, for keys
  termios start_{};
  bool haveStart_ = false;
  bool breakOff_ = false;
  bool keyMode_ = false;  // raw key reading while the screen is not open

  bool open_ = false;
  screen* screen_ = nullptr;
  std::FILE* out_ = nullptr;
  ColorDepth depth_ = ColorDepth::None;
  TerminalPainter painter_;
  CellGrid model_{};  // what the console last asked for
  CursorView modelCursor_{};
  bool repaint_ = true;
  bool suspended_ = false;  // curses ended for a stop
  bool cursorShown_ = false;
  int shapeSent_ = -1;        // the shape last sent while visible; -1 none
  bool shapeChanged_ = false;  // we changed it: put it back at the end
  ShapeControl shapeControl_ = ShapeControl::None;
  bool shapeAsked_ = false;
  bool shapeAnswered_ = false;  // the terminal answered, or will not
  int startShape_ = -1;         // the DECSCUSR number it reported; -1 unknown
  std::chrono::steady_clock::time_point askedAt_{};
  unsigned short startRows_ = 0, startCols_ = 0;
  bool resized_ = false;
  std::optional<Size> refusedSize_;

  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastByte_{};
  int escDelayMs_ = 25;
  bool inputGone_ = false;
  bool sawEof_ = false;
};

}  // namespace dv
