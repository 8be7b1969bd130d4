// Arbitrary keys into the line editor. Input: start column (1 to 81, 81
// being pending wrap), start row, then keys: 0xE0 s is the extended key with
// scan code s, 0xF0 ends a typed-ahead batch, any other byte is that
// character. Checks: no crash, the line stays within 255 characters, the
// cursor stays on the screen, and, where the line cannot scroll, the screen
// holds the line and nothing stale.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "console/ConsoleError.h"
#include "console/EditLine.h"
#include "console/Host.h"
#include "console/ScreenRoutines.h"

namespace {

using namespace dv;

#define CHECK(cond)            \
  do {                         \
    if (!(cond)) std::abort(); \
  } while (0)

class ScriptHost final : public Host {
 public:
  std::deque<std::deque<Key>> batches;

  bool OpenScreen() override { return open_ = true; }
  void Present(const CellGrid&, const CursorView& cursor) override {
    CHECK(cursor.column >= 1 && cursor.column <= kColumns);
    CHECK(cursor.row >= 1 && cursor.row <= kRows);
  }
  void RestoreScreen() override { open_ = false; }
  bool ScreenOpen() const override { return open_; }
  void Bell() override {}
  std::optional<Key> TakeKey() override {
    if (waiting_.empty()) return std::nullopt;
    Key key = waiting_.front();
    waiting_.pop_front();
    return key;
  }
  void WaitForKey() override {
    while (waiting_.empty()) {
      if (batches.empty()) throw HostInterrupted{1};
      waiting_ = std::move(batches.front());
      batches.pop_front();
    }
  }
  void DiscardTypeahead() override { waiting_.clear(); }
  void Pause(int) override {}
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  void WriteStdout(std::string_view) override {}
  void DisableBreak() override {}
  void RestoreBreak() override {}

 private:
  bool open_ = false;
  std::deque<Key> waiting_;
};

void CheckCursor(const TextConsole& console) {
  CHECK(console.CursorColumn() >= 1 && console.CursorColumn() <= kColumns + 1);
  CHECK(console.CursorRow() >= 1 && console.CursorRow() <= kRows);
  CHECK(!console.CursorVisible());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ScriptHost host;
  TextConsole console(host);
  console.SetScreenSize(kColumns, kRows);
  console.ClearScreen();

  const int column = 1 + data[0] % (kColumns + 1);
  const int row = 1 + data[1] % kRows;
  if (column > kColumns) {
    SetPosColor(console, kColumns, row, 15, 1);
    console.PrintRaw(" ");  // pending wrap
  } else {
    SetPosColor(console, column, row, 15, 1);
  }

  std::deque<Key> batch;
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 0xF0) {
      host.batches.push_back(std::move(batch));
      batch.clear();
    } else if (data[i] == 0xE0 && i + 1 < size) {
      batch.push_back(Key{0, data[++i]});
    } else {
      batch.push_back(Key{data[i], 0});
    }
  }
  host.batches.push_back(std::move(batch));

  std::string line;
  try {
    line = EditLine(console);
  } catch (const BreakStop&) {
    CheckCursor(console);
    return 0;
  } catch (const HostInterrupted&) {
    CheckCursor(console);
    return 0;
  }
  CheckCursor(console);
  CHECK(line.size() <= kMaxLineLength);
  CHECK(console.CursorColumn() == 1);

  // From row 44 up even a full line ends above row 49, so nothing scrolled:
  // the line's characters follow its start cell, and every other cell is blank.
  if (row <= 44) {
    const int start = (row - 1) * kColumns + (column - 1);
    for (int i = 0; i < kColumns * kRows; ++i) {
      const Cell& cell = console.Cells()[static_cast<std::size_t>(i)];
      const int p = i - start;
      if (p >= 0 && p < static_cast<int>(line.size()))
        CHECK(cell.ch == static_cast<std::uint8_t>(line[static_cast<std::size_t>(p)]));
      else
        CHECK(cell.ch == ' ');
    }
    const int length = static_cast<int>(line.size());
    // Below the line's last row; an empty line begun in pending wrap has its
    // start in the next row once anything was echoed.
    if (length > 0)
      CHECK(console.CursorRow() == (start + length - 1) / kColumns + 2);
    else
      CHECK(console.CursorRow() == row + 1 || (column > kColumns && console.CursorRow() == row + 2));
  }
  return 0;
}
