// A Windows program that drives another one in the console they share, as
// the user's console would from outside: it starts the program, waits until
// its screen shows a text, then damages the screen, resizes the program's
// buffer and sends size events (wine sends none of its own), and checks
// from the buffer what the program shows after each, before any key. Each
// step's outcome goes to a report file, one line each; Esc ends the program
// and its exit code is the last line.
//   dvconsoledriver PROGRAM REPORT
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr SHORT kColumns = 80, kRows = 50;
constexpr DWORD kStepMs = 50, kWaitMs = 15000;

using Cells = std::vector<CHAR_INFO>;

FILE* gReport = nullptr;

void Note(const std::string& line) {
  std::fprintf(gReport, "%s\n", line.c_str());
  std::fflush(gReport);
}

// The active buffer as it is now: CONOUT$ names whichever buffer is active.
Cells Screen(SHORT rows = kRows) {
  Cells cells(static_cast<std::size_t>(kColumns) * rows);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return {};
  SMALL_RECT from{0, 0, kColumns - 1, static_cast<SHORT>(rows - 1)};
  bool ok = ReadConsoleOutputW(out, cells.data(), COORD{kColumns, rows}, COORD{0, 0}, &from) != 0;
  CloseHandle(out);
  return ok ? cells : Cells{};
}

std::string Text(const Cells& cells, SHORT row) {
  std::string text;
  for (SHORT c = 0; c < kColumns; ++c) {
    const std::size_t i = static_cast<std::size_t>(row) * kColumns + c;
    if (i >= cells.size()) break;
    const WCHAR ch = cells[i].Char.UnicodeChar;
    text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.';
  }
  return text;
}

bool Shows(const Cells& cells, const std::string& text) {
  for (SHORT r = 0; r < kRows; ++r)
    if (Text(cells, r).find(text) != std::string::npos) return true;
  return false;
}

// The first `rows` rows, cell for cell, characters and attributes.
bool SameRows(const Cells& a, const Cells& b, SHORT rows) {
  const std::size_t n = static_cast<std::size_t>(kColumns) * rows;
  if (a.size() < n || b.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i].Char.UnicodeChar != b[i].Char.UnicodeChar || a[i].Attributes != b[i].Attributes) return false;
  return true;
}

template <typename Done>
bool WaitFor(Done done) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kStepMs) {
    if (done()) return true;
    Sleep(kStepMs);
  }
  return done();
}

void Damage(SHORT rows) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  FillConsoleOutputCharacterW(out, L'#', static_cast<DWORD>(kColumns) * rows, COORD{0, 0}, &n);
  FillConsoleOutputAttribute(out, 0x4F, static_cast<DWORD>(kColumns) * rows, COORD{0, 0}, &n);
  CloseHandle(out);
}

// The buffer made `rows` high, the window first where it shrinks.
bool Resize(SHORT rows) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  SMALL_RECT window{0, 0, kColumns - 1, static_cast<SHORT>(rows - 1)};
  bool ok = SetConsoleWindowInfo(out, TRUE, &window) && SetConsoleScreenBufferSize(out, COORD{kColumns, rows});
  if (!ok) ok = SetConsoleScreenBufferSize(out, COORD{kColumns, rows}) && SetConsoleWindowInfo(out, TRUE, &window);
  CloseHandle(out);
  return ok;
}

void Send(INPUT_RECORD record) {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  WriteConsoleInputW(in, &record, 1, &n);
  CloseHandle(in);
}

void SendSizeEvent(SHORT rows) {
  INPUT_RECORD r{};
  r.EventType = WINDOW_BUFFER_SIZE_EVENT;
  r.Event.WindowBufferSizeEvent.dwSize = COORD{kColumns, rows};
  Send(r);
}

void SendEsc() {
  for (BOOL down : {TRUE, FALSE}) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent = KEY_EVENT_RECORD{down, 1, VK_ESCAPE, 1, {}, 0};
    r.Event.KeyEvent.uChar.UnicodeChar = 27;
    Send(r);
  }
}

void NoteRows(const Cells& cells, SHORT from, SHORT to) {
  for (SHORT r = from; r < to; ++r) Note("  " + std::to_string(r + 1) + " " + Text(cells, r));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  gReport = std::fopen(argv[2], "wb");
  if (!gReport) return 2;
  std::string command = "\"" + std::string(argv[1]) + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Note("not started");
    return 1;
  }
  // The frame may still be arriving when its last item shows: the menu is
  // the screen once it holds still.
  Cells menu, seen;
  if (!WaitFor([&] {
        seen = menu;
        return Shows(menu = Screen(), "DISCARD CHANGES") && SameRows(menu, seen, kRows);
      })) {
    Note("no menu");
    NoteRows(menu, 0, kRows);
    TerminateProcess(pi.hProcess, 1);
    return 1;
  }
  Note("menu shown");

  // A console that loses the cells on a resize, and its size event.
  Damage(kRows);
  Note(Shows(Screen(), "DISCARD CHANGES") ? "not damaged" : "damaged");
  SendSizeEvent(kRows);
  Cells now;
  bool back = WaitFor([&] { return SameRows(now = Screen(), menu, kRows); });
  Note(back ? "repainted after a size event" : "not repainted after a size event");
  if (!back) NoteRows(now, 0, kRows);

  // A window made smaller than the grid: what fits is drawn again.
  const SHORT small = 25;
  Note(Resize(small) ? "buffer 80x25" : "buffer not resized");
  Damage(small);
  SendSizeEvent(small);
  back = WaitFor([&] { return SameRows(now = Screen(small), menu, small); });
  Note(back ? "the part that fits repainted" : "the part that fits not repainted");
  if (!back) NoteRows(now, 0, small);

  // And large enough again: the whole grid, the rows the buffer lost too.
  Note(Resize(kRows) ? "buffer 80x50" : "buffer not resized");
  SendSizeEvent(kRows);
  back = WaitFor([&] { return SameRows(now = Screen(), menu, kRows); });
  Note(back ? "whole screen repainted" : "whole screen not repainted");
  if (!back) NoteRows(now, 0, kRows);

  SendEsc();
  DWORD code = 1;
  if (WaitForSingleObject(pi.hProcess, kWaitMs) != WAIT_OBJECT_0) {
    Note("still running");
    TerminateProcess(pi.hProcess, 1);
  } else {
    GetExitCodeProcess(pi.hProcess, &code);
  }
  Note("exit " + std::to_string(code));
  return 0;
}
