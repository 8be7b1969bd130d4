// The host on a Windows console: the 80 by 50 grid on a screen buffer of its
// own, cells written as code page 437 glyphs with the console's own attribute
// (the PC one), keys read as console key events and turned into PC keys by
// KeyFromEvent. Ctrl+Break, and Ctrl+C where the console sends it as a
// control event, come from the console's control handler; closing the window
// ends the run as a hang-up does, without saving, and so do a logoff and a
// shutdown where Windows tells a console program of them.
#pragma once

#include <memory>

#include "console/Host.h"

namespace dv::win32 {

class ConsoleHost final : public Host {
 public:
  ConsoleHost();
  ~ConsoleHost() override;
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  bool OpenScreen() override;
  void Present(const CellGrid& cells, const CursorView& cursor) override;
  void RestoreScreen() override;
  bool ScreenOpen() const override;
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

 private:
  struct State;
  void Pump();
  void Repaint();
  void ShowCursor(const CursorView& cursor);
  void GiveBackUserBuffer();
  std::unique_ptr<State> s_;
};

}  // namespace dv::win32
