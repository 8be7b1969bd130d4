// The 80x50 screen, alive only while it is up: made when the terminal is
// taken over, destroyed when it is given back. Each change it makes to the
// terminal is a step on the device's one undo stack, so that a fatal signal
// or a crash while it is up gives the terminal back the same way; its
// destructor undoes them all, newest first.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/Host.h"
#include "platform/terminal/device/Device.h"
#include "platform/terminal/keys/TerminalAnswers.h"
#include "platform/terminal/screen/TerminalPainter.h"
#include "platform/terminal/screen/Terminfo.h"

namespace dv {

class Screen {
 public:
  struct Size {
    int columns;
    int rows;
  };
  struct Opened {
    std::unique_ptr<Screen> screen;  // none: the terminal is as it was
    std::optional<Size> refused;     // the size of a terminal too small for it
  };
  // Takes the terminal `termName` names over; the terminal is asked to grow
  // where it can. `device` and `answers` outlive the screen.
  static Opened Open(Device& device, TerminalAnswers& answers, const char* termName);
  // The screen given back first, its raw mode last: answers still on their
  // way are read and dropped in between, never echoed or left to the shell.
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void Present(const CellGrid& cells, const CursorView& cursor);
  void Bell();
  void Resized();
  // Before its steps are undone for a stop: plain attributes, and the
  // cursor's shape as found once the terminal had its chance to say.
  void PutBack();
  // After a stop or someone else's output: every cell drawn again.
  void Redraw();
  // Acts on what the terminal's answers taught.
  void Heard(const TerminalAnswers::News& news);

 private:
  using Clock = std::chrono::steady_clock;
  using Step = TerminalModes::Step;
  using Request = TerminalAnswers::Request;

  Screen(Device& device, TerminalAnswers& answers, std::size_t depth, std::unique_ptr<Terminfo> info, int rows,
         int columns);
  void EnableKittyKeys();
  void Draw();
  // Waits until `request` (all of them without one) is answered, or will not
  // be, or `until`; `up` whether the screen still acts on the answers.
  void AwaitAnswer(std::optional<Request> request, Clock::time_point until, bool up);
  void AwaitShapeAnswer();
  std::string ShapeBack() const;

  Device& device_;
  TerminalAnswers& answers_;
  std::size_t depth_;  // the undo stack's depth before the screen
  std::unique_ptr<Terminfo> info_;
  int rows_, columns_;
  ShapeControl shapeControl_;
  TerminalPainter painter_;
  CellGrid model_{};  // what the console last asked for
  CursorView modelCursor_{};
  bool repaint_ = true;
};

}  // namespace dv
