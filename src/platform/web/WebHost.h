// The host in a web page: the cells drawn on a canvas as the VGA shows them,
// keys from the page's key events. Built with Emscripten only: the waits for
// a key suspend the program (Asyncify) and hand the browser back its thread.
#pragma once

#include "console/Host.h"
#include "platform/web/ScreenPainter.h"

namespace dv::web {

class WebHost final : public Host {
 public:
  WebHost() = default;
  ~WebHost() override { RestoreScreen(); }

  bool OpenScreen() override;
  void Present(const CellGrid& cells, const CursorView& cursor) override;
  void RestoreScreen() override;
  bool ScreenOpen() const override { return open_; }
  void Bell() override;
  std::optional<Key> TakeKey() override;
  void WaitForKey() override;
  void DiscardTypeahead() override;
  void Pause(int milliseconds) override;
  // The page is the console: there is no redirection.
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  void WriteStdout(std::string_view text) override;
  // The break key is a key of its own here (Ctrl+Pause); nothing to turn off.
  void DisableBreak() override {}
  void RestoreBreak() override {}

  // Tells the page that the program has ended, with its exit code.
  static void ReportEnd(int code);

 private:
  ScreenPainter painter_;
  bool open_ = false;
};

}  // namespace dv::web
