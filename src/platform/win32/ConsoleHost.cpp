#include "platform/win32/ConsoleHost.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>

#include "console/Cp437.h"
#include "platform/win32/KeyEvents.h"
#include "platform/win32/ShownWindow.h"

namespace dv::win32 {

static_assert(vk::kEscape == VK_ESCAPE && vk::kF12 == VK_F12 && vk::kCancel == VK_CANCEL && vk::kClear == VK_CLEAR &&
              vk::kOemMinus == VK_OEM_MINUS && vk::kOemPlus == VK_OEM_PLUS && vk::kRMenu == VK_RMENU);
static_assert(ctl::kLeftAlt == LEFT_ALT_PRESSED && ctl::kRightCtrl == RIGHT_CTRL_PRESSED &&
              ctl::kShift == SHIFT_PRESSED && ctl::kEnhanced == ENHANCED_KEY);

namespace {

constexpr int kHangUp = 1;  // reported as the hang-up it stands for
constexpr DWORD kUnderlinePercent = 25, kHalfBlockPercent = 50;
constexpr WORD kBlankAttribute = 0x07;  // around the grid, where a buffer is larger than it
constexpr Key kCtrlC{3, 46};            // the key Ctrl+C gives with break checking off
constexpr Key kCtrlBreak{0, 0};

// Shared with the control handler, which runs on a thread of its own.
std::atomic<int> gCtrlC{0}, gCtrlBreak{0};
std::atomic<bool> gClosing{false}, gBreakOff{false};
HANDLE gWake = nullptr;  // set when the handler has something for the program

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!gBreakOff) return FALSE;
      ++(type == CTRL_C_EVENT ? gCtrlC : gCtrlBreak);
      SetEvent(gWake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      gClosing = true;
      SetEvent(gWake);
      // The process ends when this returns: the program ends it first, from
      // its next wait for a key, with the console put back.
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

HANDLE OpenConsole(const wchar_t* name) {
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

using Row = std::array<CHAR_INFO, kColumns>;

bool SameRow(const Row& a, const Row& b) {
  for (int c = 0; c < kColumns; ++c)
    if (a[c].Char.UnicodeChar != b[c].Char.UnicodeChar || a[c].Attributes != b[c].Attributes) return false;
  return true;
}

ShownWindow Shown(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return ShownWindow{info.dwSize.X,     info.dwSize.Y,       info.srWindow.Left,
                     info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom};
}

// Blanks from `from` on, `count` cells in reading order.
void Blank(HANDLE screen, COORD from, DWORD count) {
  DWORD n = 0;
  FillConsoleOutputCharacterW(screen, L' ', count, from, &n);
  FillConsoleOutputAttribute(screen, kBlankAttribute, count, from, &n);
}

}  // namespace

struct ConsoleHost::State {
  HANDLE in = nullptr;      // the console's input, even when standard input is redirected
  HANDLE user = nullptr;    // the buffer that was active at start
  HANDLE screen = nullptr;  // ours, while the 80 by 50 screen is shown
  CONSOLE_CURSOR_INFO userCursor{};
  DWORD userMode = 0;
  bool haveUser = false;
  DWORD inMode = 0;
  bool haveInMode = false;
  bool breakOff = false;

  std::array<Row, kRows> shown{};  // the last frame, whether or not all of it reached the buffer
  std::array<bool, kRows> rowKnown{};
  bool haveFrame = false;
  COORD held{kColumns, kRows};  // the buffer's size: a resize can make it smaller than the grid
  CursorView cursor{};
  bool cursorKnown = false;
  std::deque<Key> keys;
};

ConsoleHost::ConsoleHost() : s_(std::make_unique<State>()) {
  s_->in = OpenConsole(L"CONIN$");
  s_->user = OpenConsole(L"CONOUT$");
  if (s_->user) {
    s_->haveUser = GetConsoleCursorInfo(s_->user, &s_->userCursor) && GetConsoleMode(s_->user, &s_->userMode);
  }
  gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

ConsoleHost::~ConsoleHost() {
  RestoreScreen();
  if (s_->breakOff) RestoreBreak();
  SetConsoleCtrlHandler(OnControl, FALSE);
  if (gWake) CloseHandle(gWake);
  gWake = nullptr;
  if (s_->in) CloseHandle(s_->in);
  if (s_->user) CloseHandle(s_->user);
}

bool ConsoleHost::ScreenOpen() const { return s_->screen != nullptr; }

bool ConsoleHost::OpenScreen() {
  if (s_->screen) return true;
  if (!s_->user || !s_->haveUser) return false;
  HANDLE buf = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buf == INVALID_HANDLE_VALUE) return false;
  // The largest window the screen (or the terminal the console runs in) can
  // show; setting a larger one succeeds on some consoles without showing it.
  COORD largest = GetLargestConsoleWindowSize(buf);
  // A buffer can never be smaller than its window: shrink the window first.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  bool ok = largest.X >= kColumns && largest.Y >= kRows && GetConsoleScreenBufferInfo(buf, &info);
  if (ok) {
    SMALL_RECT small{0, 0,
                     static_cast<SHORT>(std::min<int>(kColumns, info.srWindow.Right - info.srWindow.Left + 1) - 1),
                     static_cast<SHORT>(std::min<int>(kRows, info.srWindow.Bottom - info.srWindow.Top + 1) - 1)};
    SetConsoleWindowInfo(buf, TRUE, &small);
    SMALL_RECT full{0, 0, kColumns - 1, kRows - 1};
    ok = SetConsoleScreenBufferSize(buf, COORD{kColumns, kRows}) && SetConsoleWindowInfo(buf, TRUE, &full) &&
         GetConsoleScreenBufferInfo(buf, &info) && info.dwSize.X == kColumns && info.dwSize.Y == kRows &&
         info.srWindow.Right - info.srWindow.Left + 1 == kColumns &&
         info.srWindow.Bottom - info.srWindow.Top + 1 == kRows;
  }
  CONSOLE_CURSOR_INFO hidden{kUnderlinePercent, FALSE};
  ok = ok && SetConsoleMode(buf, ENABLE_PROCESSED_OUTPUT) && SetConsoleCursorInfo(buf, &hidden) &&
       SetConsoleActiveScreenBuffer(buf);
  if (ok && !(GetConsoleScreenBufferInfo(buf, &info) && ShowsWholeGrid(Shown(info)))) {
    // Windows Terminal gives an active buffer its own window's size, however
    // large the window may be: only now is it known what is shown.
    GiveBackUserBuffer();
    ok = false;
  }
  if (!ok) {
    CloseHandle(buf);
    return false;
  }
  s_->screen = buf;
  s_->held = info.dwSize;
  s_->haveFrame = false;
  s_->rowKnown.fill(false);
  s_->cursor = CursorView{};
  s_->cursorKnown = false;
  return true;
}

void ConsoleHost::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!s_->screen) return;
  s_->haveFrame = true;
  for (int r = 1; r <= kRows; ++r) {
    Row row{};
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& cell = cells[CellIndex(c, r)];
      row[c - 1].Char.UnicodeChar = static_cast<WCHAR>(kCp437[cell.ch]);
      // The console cannot blink, and its bit 7 brightens the background
      // instead: a blinking cell is shown steady in its own colours.
      row[c - 1].Attributes = static_cast<WORD>(cell.attr & 0x7F);
    }
    auto& known = s_->rowKnown[static_cast<std::size_t>(r - 1)];
    auto& shown = s_->shown[static_cast<std::size_t>(r - 1)];
    if (known && SameRow(row, shown)) continue;
    SMALL_RECT at{0, static_cast<SHORT>(r - 1), kColumns - 1, static_cast<SHORT>(r - 1)};
    known = WriteConsoleOutputW(s_->screen, row.data(), COORD{kColumns, 1}, COORD{0, 0}, &at) != 0;
    shown = row;
  }
  if (s_->cursorKnown && cursor == s_->cursor) return;
  ShowCursor(cursor);
}

// Hidden where the buffer no longer holds its cell.
void ConsoleHost::ShowCursor(const CursorView& cursor) {
  const bool visible = cursor.visible && cursor.column <= s_->held.X && cursor.row <= s_->held.Y;
  if (visible)
    SetConsoleCursorPosition(s_->screen,
                             COORD{static_cast<SHORT>(cursor.column - 1), static_cast<SHORT>(cursor.row - 1)});
  CONSOLE_CURSOR_INFO info{cursor.shape == CursorShape::HalfBlock ? kHalfBlockPercent : kUnderlinePercent,
                           visible ? TRUE : FALSE};
  s_->cursorKnown = SetConsoleCursorInfo(s_->screen, &info) != 0;
  s_->cursor = cursor;
}

// After a resize, at once: the last frame, as much of it as the buffer now
// holds, and blanks around it. Windows Terminal resizes the buffer with its
// window; the classic console may rewrap it; neither keeps the grid whole.
void ConsoleHost::Repaint() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  s_->rowKnown.fill(false);
  if (!GetConsoleScreenBufferInfo(s_->screen, &info)) return;
  s_->held = info.dwSize;
  const SHORT width = info.dwSize.X, height = info.dwSize.Y;
  const SHORT columns = std::min<SHORT>(width, kColumns), rows = std::min<SHORT>(height, kRows);
  for (SHORT r = 0; r < rows; ++r) {
    if (width > kColumns) Blank(s_->screen, COORD{kColumns, r}, static_cast<DWORD>(width - kColumns));
    if (!s_->haveFrame) continue;
    SMALL_RECT at{0, r, static_cast<SHORT>(columns - 1), r};
    s_->rowKnown[static_cast<std::size_t>(r)] =
        WriteConsoleOutputW(s_->screen, s_->shown[static_cast<std::size_t>(r)].data(), COORD{kColumns, 1}, COORD{0, 0},
                            &at) != 0;
  }
  if (height > kRows)
    Blank(s_->screen, COORD{0, kRows}, static_cast<DWORD>(width) * static_cast<DWORD>(height - kRows));
  ShowCursor(s_->cursor);
}

void ConsoleHost::GiveBackUserBuffer() {
  SetConsoleActiveScreenBuffer(s_->user);
  SetConsoleMode(s_->user, s_->userMode);
  SetConsoleCursorInfo(s_->user, &s_->userCursor);
}

void ConsoleHost::RestoreScreen() {
  if (!s_->screen) return;
  GiveBackUserBuffer();
  CloseHandle(s_->screen);
  s_->screen = nullptr;
}

void ConsoleHost::Bell() {
  HANDLE out = s_->screen ? s_->screen : s_->user;
  DWORD n = 0;
  if (out) WriteConsoleW(out, L"\a", 1, &n, nullptr);
}

void ConsoleHost::Pump() {
  for (int n = gCtrlC.exchange(0); n > 0; --n) s_->keys.push_back(kCtrlC);
  for (int n = gCtrlBreak.exchange(0); n > 0; --n) s_->keys.push_back(kCtrlBreak);
  if (!s_->in) return;
  bool resized = false;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(s_->in, &waiting) || waiting == 0) break;
    std::array<INPUT_RECORD, 64> records{};
    DWORD got = 0;
    if (!ReadConsoleInputW(s_->in, records.data(), static_cast<DWORD>(records.size()), &got) || got == 0) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
        continue;
      }
      if (r.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      KeyEvent e{k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                 k.dwControlKeyState};
      if (auto key = KeyFromEvent(e))
        for (WORD n = k.wRepeatCount ? k.wRepeatCount : 1; n > 0; --n) s_->keys.push_back(*key);
    }
  }
  if (resized && s_->screen) Repaint();
}

std::optional<Key> ConsoleHost::TakeKey() {
  Pump();
  if (s_->keys.empty()) return std::nullopt;
  Key key = s_->keys.front();
  s_->keys.pop_front();
  return key;
}

void ConsoleHost::WaitForKey() {
  for (;;) {
    Pump();
    if (gClosing) throw HostInterrupted{kHangUp};
    if (!s_->keys.empty()) return;
    HANDLE wait[2] = {gWake, s_->in};
    if (WaitForMultipleObjects(s_->in ? 2 : 1, wait, FALSE, INFINITE) == WAIT_FAILED) throw HostInterrupted{kHangUp};
  }
}

void ConsoleHost::DiscardTypeahead() {
  if (s_->in) FlushConsoleInputBuffer(s_->in);
  gCtrlC = 0;
  gCtrlBreak = 0;
  s_->keys.clear();
}

void ConsoleHost::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool ConsoleHost::StdinIsConsole() const { return IsConsole(STD_INPUT_HANDLE); }

bool ConsoleHost::StdoutIsConsole() const { return IsConsole(STD_OUTPUT_HANDLE); }

void ConsoleHost::WriteStdout(std::string_view text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    DWORD n = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) return;
    text.remove_prefix(n);
  }
}

// Processed input off: Ctrl+C is a key, not a stop. Line input, echo and
// terminal sequences off, so that every key comes as its own key event.
void ConsoleHost::DisableBreak() {
  gBreakOff = true;
  s_->breakOff = true;
  if (!s_->in || !GetConsoleMode(s_->in, &s_->inMode)) return;
  s_->haveInMode = true;
  DWORD raw = s_->inMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT);
  SetConsoleMode(s_->in, raw | ENABLE_WINDOW_INPUT);
}

void ConsoleHost::RestoreBreak() {
  if (s_->haveInMode) SetConsoleMode(s_->in, s_->inMode);
  s_->haveInMode = false;
  s_->breakOff = false;
  gBreakOff = false;
}

}  // namespace dv::win32
