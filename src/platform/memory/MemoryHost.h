// A host in memory, for tests: the mirrored cells are readable, keys arrive in
// scripted batches, and every other host fact can be set.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/Host.h"

namespace dv {

class MemoryHost final : public Host {
 public:
  // One frame as the host last showed it, taken each time the program waits.
  struct Frame {
    CellGrid cells;
    CursorView cursor;
  };

  // Settable facts.
  bool can80x50 = true;
  bool stdinConsole = true;
  bool stdoutConsole = true;
  bool recordFrames = true;

  // Keys arrive in batches: a batch is waiting all at once (typed ahead); the
  // next batch arrives only when the program waits. When the script runs out,
  // a wait ends the run as if the terminal had hung up.
  void Type(std::string_view text);      // one batch, one key per character
  void Press(Key key);                   // one batch of one key
  void PressAll(std::vector<Key> keys);  // one batch of several keys

  // Observations.
  int bells = 0;
  int waits = 0;
  int opens = 0;
  int restores = 0;
  int pausedMs = 0;
  bool breakDisabled = false;
  std::string stdoutText;
  std::vector<Frame> frames;
  CellGrid shown{};
  CursorView cursor{};
  // Cursor visibility as it was at each wait, in order.
  std::vector<bool> cursorAtWaits;

  MemoryHost() { shown.fill(Cell{' ', 0x07}); }

  bool OpenScreen() override;
  void Present(const CellGrid& cells, const CursorView& cursor) override;
  void RestoreScreen() override;
  bool ScreenOpen() const override { return open_; }
  void Bell() override { ++bells; }
  std::optional<Key> TakeKey() override;
  void WaitForKey() override;
  void DiscardTypeahead() override;
  void Pause(int milliseconds) override { pausedMs += milliseconds; }
  bool StdinIsConsole() const override { return stdinConsole; }
  bool StdoutIsConsole() const override { return stdoutConsole; }
  void WriteStdout(std::string_view text) override { stdoutText.append(text); }
  void DisableBreak() override { breakDisabled = true; }
  void RestoreBreak() override { breakDisabled = false; }

  // Text of one shown row (characters only).
  std::string Row(int row) const;

  std::size_t KeysLeft() const;

 private:
  bool open_ = false;
  std::deque<Key> waiting_;
  std::deque<std::deque<Key>> batches_;
  Frame current_{};
};

}  // namespace dv
