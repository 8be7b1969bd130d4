// The host on the controlling terminal, through ncursesw.
#pragma once

#include "platform/Host.h"

namespace dv {

class TerminalHost final : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;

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

 private:
  bool open_ = false;
};

}  // namespace dv
