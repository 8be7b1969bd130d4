// A real program in a real terminal: a tmux server of our own (its own
// socket, no configuration read) with one pane running a shell command.
// What the pane shows is what a user sees, also after the command ends.
// Rows and columns count from 0 where tmux reports them (cursor), from 1 in
// RowHas.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace dvtest {

class TmuxPane {
 public:
  // `command` runs under dash in a pane of `columns` by `rows`.
  explicit TmuxPane(const std::string& command, int columns = 80, int rows = 50);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // tmux and dash are installed.
  static bool Available();

  bool ok() const { return ok_; }
  // A tmux command on our server; its exit code, or what it printed.
  int Tmux(const std::string& args) const;
  std::string Output(const std::string& args) const;
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }

  // The pane's rows as text, with the SGR escapes of each cell if asked.
  std::vector<std::string> Rows(bool escapes = false) const;
  std::string Screen() const;
  bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }
  // The same with the rows that the pane wrapped joined again.
  bool ShowsJoined(const std::string& text) const;
  bool RowHas(int row, const std::string& text) const;

  // A tmux format, such as "#{cursor_x}", for the pane.
  std::string Format(const std::string& format) const;
  bool Alternate() const { return Format("#{alternate_on}") == "1"; }
  bool CursorVisible() const { return Format("#{cursor_flag}") == "1"; }
  bool Keypad() const { return Format("#{keypad_flag}") == "1"; }
  std::string Cursor() const { return Format("#{cursor_x},#{cursor_y}"); }
  std::string Tty() const { return Format("#{pane_tty}"); }

  // Waits until tmux has taken in all that was written to the pane's
  // terminal so far: a title set through the terminal after it comes back.
  bool CaughtUp(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

 private:
  std::string socket_, socketPath_;
  bool ok_ = false;
};

namespace detail {
// Made before the pane, which starts in it.
struct ScratchFirst {
  TempDir dir_;
};
}  // namespace detail

// One run of a command in a pane, from a scratch directory of its own: files
// there note the terminal's modes before and after it (modes.before,
// modes.after) and, once it has ended, its exit status (status).
class TmuxRun : private detail::ScratchFirst, public TmuxPane {
 public:
  // `setUp` readies the directory and gives the shell command to run in it.
  explicit TmuxRun(const std::function<std::string(const TempDir&)>& setUp, int columns = 80, int rows = 50);

  const TempDir& dir() const { return dir_; }
  // The command has ended, or does within the deadline.
  bool Ended(std::chrono::milliseconds deadline = std::chrono::seconds(30)) const;
  // The exit status noted once it has ended.
  int Status() const;
  // The modes after the command are those before it.
  bool ModesRestored() const;
};

// The text quoted for a POSIX shell.
std::string ShellQuoted(const std::string& text);

}  // namespace dvtest

#define REQUIRE_TMUX() \
  if (!dvtest::TmuxPane::Available()) GTEST_SKIP() << "tmux or dash missing"
