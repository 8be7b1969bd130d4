// The host on the controlling terminal, on terminfo alone, by lifetime: the
// Device for the whole run (descriptors, the one undo stack of modes,
// output, input), what the terminal answered of itself (TerminalAnswers),
// and the Screen while it is up. Every byte goes to the terminal device
// itself, so standard output can be redirected.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/Host.h"
#include "platform/terminal/device/Device.h"
#include "platform/terminal/keys/TerminalAnswers.h"
#include "platform/terminal/screen/Screen.h"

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
  bool ScreenOpen() const override { return screen_ != nullptr; }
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

  // The size of a terminal that was too small for the screen, once that
  // refused it.
  using Size = Screen::Size;
  std::optional<Size> RefusedSize() const { return refusedSize_; }

 private:
  void EnterKeyMode();
  void TakeAnswers();
  void HandleEvents();
  void Suspend();
  void Continued(bool afterStop);

  Device device_;
  TerminalAnswers answers_;
  std::unique_ptr<Screen> screen_;  // while the screen is up
  std::optional<Size> refusedSize_;
};

}  // namespace dv
