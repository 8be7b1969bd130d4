#include "platform/terminal/TerminalHost.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/terminal/Glyphs.h"
#include "platform/terminal/TerminalSignals.h"
#include "platform/terminal/TerminfoKeys.h"

namespace dv {

namespace {

// How long an xterm may take to answer a resize request.
constexpr int kResizeWaitMs = 300;

bool WindowSize(int fd, unsigned short& rows, unsigned short& cols) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

std::string ResizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

// Where the window size is not known: the environment, then the entry.
int SizeWithout(const char* env, const Terminfo& info, Cap cap) {
  if (const char* v = std::getenv(env)) {
    int n = std::atoi(v);
    if (n > 0) return n;
  }
  return info.Num(cap);
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

TerminalHost::TerminalHost(const std::string& device) : device_(device), escDelayMs_(EscDelayFromEnvironment()) {
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0) {
    inFd_ = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios start{};
    if (isatty(fd_) == 1 && tcgetattr(fd_, &start) == 0 && inFd_ >= 0) {
      output_ = TerminalOutput(fd_);
      modes_.emplace(output_, start);
      termsig::SetTerminal(fd_);
    } else {
      if (inFd_ >= 0) ::close(inFd_);
      ::close(fd_);
      fd_ = inFd_ = -1;
    }
  }
  // The locale's character set decides how glyphs are drawn and typed text read.
  input_ = TerminalInput(inFd_, escDelayMs_);
  input_.Decoder() = KeyDecoder(Utf8Locale());
}

TerminalHost::~TerminalHost() {
  RestoreScreen();
  if (breakOff_) RestoreBreak();
  modes_.reset();
  info_.reset();
  if (inFd_ >= 0) ::close(inFd_);
  if (fd_ >= 0) {
    termsig::SetTerminal(-1);
    ::close(fd_);
  }
}

bool TerminalHost::SameTerminal(int fd) const {
  if (fd_ < 0 || isatty(fd) != 1) return false;
  // /dev/tty stands for the controlling terminal without being its device;
  // tcgetsid succeeds only on a descriptor of the controlling terminal.
  if (device_ == "/dev/tty") return tcgetsid(fd) != -1;
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || fstat(fd_, &b) != 0) return false;
  return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

void TerminalHost::EnterKeyMode() {
  if (open_ || !modes_ || modes_->Has(Step::KeyReading)) return;
  modes_->Push(Step::KeyReading);
}

void TerminalHost::DisableBreak() {
  breakOff_ = true;
  // The screen's raw mode has no break key anyway; it is taken away for
  // good once the screen is given back.
  if (modes_ && !open_ && !modes_->Has(Step::BreakOff)) modes_->Push(Step::BreakOff);
}

void TerminalHost::RestoreBreak() {
  breakOff_ = false;
  if (modes_) modes_->Drop(Step::BreakOff);
}

bool TerminalHost::OpenScreen() {
  if (open_) return true;
  if (!modes_) return false;
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') return false;

  const std::size_t depth = modes_->Depth();
  unsigned short rows = 0, cols = 0;
  bool known = WindowSize(fd_, rows, cols);
  startRows_ = rows;
  startColumns_ = cols;
  if (known && (rows < kRows || cols < kColumns) && std::strncmp(termName, "xterm", 5) == 0) {
    // xterm resizes on request when its window operations are allowed.
    termsig::TakeResize();
    output_.Queue(ResizeRequest(kRows, kColumns));
    output_.Flush();
    auto until = Clock::now() + std::chrono::milliseconds(kResizeWaitMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{termsig::WakeFd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
      termsig::DrainWake();
      if (termsig::TakeResize() && WindowSize(fd_, rows, cols) && rows >= kRows && cols >= kColumns) {
        requests_.Settle(Request::WindowSize);
        break;
      }
    }
    WindowSize(fd_, rows, cols);
    // Asked is enough: a grant may still come after the wait.
    requests_.Asked(Request::WindowSize);
    modes_->Push(Step::WindowSize, {}, ResizeRequest(startRows_, startColumns_));
  }
  // Refused before anything else is sent.
  bool tooSmall = known && (rows < kRows || cols < kColumns);
  if (tooSmall) refusedSize_ = Size{cols, rows};
  if (tooSmall || !StartScreen(termName)) {
    modes_->UndoTo(depth);
    return false;
  }
  openDepth_ = depth;
  output_.Flush();
  return true;
}

// The screen's steps, each pushed once made; the caller undoes them all
// when one fails.
bool TerminalHost::StartScreen(const char* termName) {
  info_.reset();
  info_ = Terminfo::Load(termName, fd_);
  if (!info_) return false;
  unsigned short rows = 0, cols = 0;
  if (WindowSize(fd_, rows, cols)) {
    rows_ = rows;
    columns_ = cols;
  } else {
    rows_ = SizeWithout("LINES", *info_, Cap::Lines);
    columns_ = SizeWithout("COLUMNS", *info_, Cap::Cols);
  }
  if (rows_ < kRows || columns_ < kColumns) {
    refusedSize_ = Size{columns_, rows_};
    return false;
  }
  if (!info_->Has(Cap::Cup) || !modes_->Push(Step::ScreenModes)) return false;

  // Colours and attributes are all the painter's.
  depth_ = DepthOf(*info_);
  input_.Decoder() = KeyDecoder(Utf8Locale());
  AddTerminfoKeys(input_.Decoder(), *info_);
  shapeControl_ = ShapeControlOf(*info_);

  modes_->SetEmergencyLead(info_->Str(Cap::Sgr0));
  modes_->Push(Step::Screen, ScreenEnter(*info_, rows_), ScreenLeave(*info_, rows_));
  modes_->Push(Step::Keypad, info_->Str(Cap::Smkx), info_->Str(Cap::Rmkx));
  AskTerminal();
  modes_->Push(Step::CursorHidden, info_->Str(Cap::Civis), info_->Str(Cap::Cnorm));
  open_ = true;
  if (kittyKeys_) EnableKittyKeys();

  // The set-up leaves plain attributes and the cursor hidden; the first
  // frame clears the screen.
  termios now{};
  tcgetattr(fd_, &now);
  TerminalCaps caps = PainterCaps(*info_, depth_, now);
  // The PC's blinking underline, and its half block as a blinking block
  // (the Linux console has the real half block).
  if (shapeControl_ == ShapeControl::Decscusr)
    caps.cursorShape = {ShapeString(*info_, shapeControl_, 3), ShapeString(*info_, shapeControl_, 1)};
  else if (shapeControl_ == ShapeControl::LinuxSoft)
    caps.cursorShape = {ShapeString(*info_, shapeControl_, 2), ShapeString(*info_, shapeControl_, 4)};
  painter_.Setup(caps, depth_, GlyphBytesFor(ChooseGlyphs(LocaleCanShow), *info_));
  painter_.SetSize(rows_, columns_);
  painter_.AssumePlain();
  painter_.AssumeCursorHidden();
  model_.fill(Cell{' ', 0x07});
  modelCursor_ = CursorView{};
  repaint_ = true;
  return true;
}

// The screen given back first, its raw mode last: answers still on their
// way are read and dropped in between, never echoed or left to the shell.
void TerminalHost::EndScreen() {
  output_.Queue(painter_.Finish());
  if (modes_->Has(Step::CursorShape)) AwaitShapeAnswer();
  modes_->UndoTo(modes_->Above(Step::ScreenModes));
  open_ = false;
  input_.Decoder().SetKittyKeys(false);
  AwaitLateAnswers();
  modes_->UndoTo(openDepth_);
}

void TerminalHost::RestoreScreen() {
  if (!modes_) return;
  if (open_) EndScreen();
  modes_->Drop(Step::KeyReading);
  if (breakOff_ && !modes_->Has(Step::BreakOff)) modes_->Push(Step::BreakOff);
}

// The painter's bytes, written at once.
void TerminalHost::Draw() {
  const bool whole = painter_.WholeFrameNext();
  std::string out = painter_.Paint(model_, modelCursor_);
  // The shape set is undone at the end once it was first sent.
  if (painter_.CursorShown() && shapeControl_ == ShapeControl::Decscusr && !modes_->Has(Step::CursorShape))
    modes_->Push(Step::CursorShape, {}, ShapeBack());
  // A whole frame shown at once where the terminal can hold it back.
  if (whole && syncOutput_) out = "\x1b[?2026h" + out + "\x1b[?2026l";
  output_.Queue(out);
  output_.Flush();
}

void TerminalHost::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!open_) return;
  HandleEvents();
  if (!repaint_ && cursor == modelCursor_ && cells == model_) {
    output_.Flush();  // a bell, say
    return;
  }
  model_ = cells;
  modelCursor_ = cursor;
  repaint_ = false;
  Draw();
}

void TerminalHost::Resized() {
  unsigned short rows = 0, cols = 0;
  if (!open_ || !WindowSize(fd_, rows, cols)) return;
  rows_ = rows;
  columns_ = cols;
  modes_->Replace(Step::Screen, ScreenEnter(*info_, rows_), ScreenLeave(*info_, rows_));
  painter_.SetSize(rows, cols);
  Draw();
}

// Stopped by SIGTSTP: the terminal as it was at start while stopped, the
// same screen again afterwards.
void TerminalHost::Suspend() {
  if (modes_) {
    if (open_) {
      output_.Queue(painter_.Finish());
      if (modes_->Has(Step::CursorShape)) AwaitShapeAnswer();
    }
    modes_->UndoForStop();
    input_.Decoder().SetKittyKeys(false);
  }
  termsig::StopHere();
  termsig::TakeContinue();
  Continued(true);
}

// After SIGCONT (also after a stop we did not see coming): our modes back
// and every cell drawn again.
void TerminalHost::Continued(bool afterStop) {
  if (!modes_) return;
  modes_->Reapply(afterStop);
  input_.Decoder().SetKittyKeys(open_ && modes_->Has(Step::KeyboardFlags));
  if (!open_) {
    output_.Flush();
    return;
  }
  painter_.Forget();
  painter_.Invalidate();
  Draw();
}

void TerminalHost::HandleEvents() {
  while (auto event = TerminalInput::NextEvent()) {
    switch (*event) {
      case TerminalInput::Event::Suspend: Suspend(); break;
      case TerminalInput::Event::Resume: Continued(false); break;
      case TerminalInput::Event::Resize: Resized(); break;
    }
  }
}

std::optional<Key> TerminalHost::TakeKey() {
  // A terminal found gone takes no more keys, even those read before.
  if (!input_.Usable() || output_.Gone()) return std::nullopt;
  EnterKeyMode();
  std::optional<Key> key = input_.TakeKey();
  TakeReplies();
  return key;
}

// A write that found the terminal gone ends the run here, as a hang-up
// does: at a wait, so never in the middle of a save.
void TerminalHost::WaitForKey() {
  if (!input_.Usable() || output_.Gone()) throw HostInterrupted{SIGHUP};
  EnterKeyMode();
  for (;;) {
    HandleEvents();
    if (output_.Gone()) throw HostInterrupted{SIGHUP};
    bool key = input_.Wait();
    TakeReplies();
    if (key) return;
  }
}

void TerminalHost::DiscardTypeahead() {
  input_.Pump();  // an answer to a query is kept, only keys are discarded
  TakeReplies();
  if (!input_.Usable()) return;
  EnterKeyMode();
  input_.Discard();
}

void TerminalHost::Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void TerminalHost::Bell() {
  if (!modes_) return;
  if (open_) {
    output_.Queue(BellString(*info_));  // heard with the next frame
    return;
  }
  output_.Queue("\a");
  output_.Flush();
}

bool TerminalHost::StdinIsConsole() const { return SameTerminal(0); }
bool TerminalHost::StdoutIsConsole() const { return SameTerminal(1); }

void TerminalHost::WriteStdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(1, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace dv
