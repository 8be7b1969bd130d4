#include "platform/terminal/TerminalHost.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/terminal/device/TerminalSignals.h"

namespace dv {

TerminalHost::TerminalHost(const std::string& device) : device_(device) {}

TerminalHost::~TerminalHost() { RestoreScreen(); }

void TerminalHost::EnterKeyMode() {
  if (!screen_) device_.EnterKeyMode();
}

void TerminalHost::DisableBreak() { device_.DisableBreak(!screen_); }

void TerminalHost::RestoreBreak() { device_.RestoreBreak(); }

bool TerminalHost::OpenScreen() {
  if (screen_) return true;
  if (!device_.Usable()) return false;
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') return false;
  Screen::Opened opened = Screen::Open(device_, answers_, termName);
  if (opened.refused) refusedSize_ = opened.refused;
  screen_ = std::move(opened.screen);
  return screen_ != nullptr;
}

void TerminalHost::RestoreScreen() {
  if (!device_.Usable()) return;
  screen_.reset();
  device_.LeaveKeyMode();
}

void TerminalHost::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!screen_) return;
  HandleEvents();
  screen_->Present(cells, cursor);
}

void TerminalHost::TakeAnswers() {
  TerminalAnswers::News news = device_.TakeAnswers(answers_);
  if (screen_) screen_->Heard(news);
}

// Stopped by SIGTSTP: the terminal as it was at start while stopped, the
// same screen again afterwards.
void TerminalHost::Suspend() {
  if (device_.Usable()) {
    if (screen_) screen_->PutBack();
    device_.Modes().UndoForStop();
    device_.Input().Decoder().SetKittyKeys(false);
  }
  termsig::StopHere();
  termsig::TakeContinue();
  Continued(true);
}

// After SIGCONT (also after a stop we did not see coming): our modes back
// and every cell drawn again.
void TerminalHost::Continued(bool afterStop) {
  if (!device_.Usable()) return;
  TerminalModes& modes = device_.Modes();
  modes.Reapply(afterStop);
  device_.Input().Decoder().SetKittyKeys(screen_ && modes.Has(TerminalModes::Step::KeyboardFlags));
  if (!screen_) {
    device_.Output().Flush();
    return;
  }
  screen_->Redraw();
}

void TerminalHost::HandleEvents() {
  while (auto event = TerminalInput::NextEvent()) {
    switch (*event) {
      case TerminalInput::Event::Suspend: Suspend(); break;
      case TerminalInput::Event::Resume: Continued(false); break;
      case TerminalInput::Event::Resize:
        if (screen_) screen_->Resized();
        break;
    }
  }
}

std::optional<Key> TerminalHost::TakeKey() {
  TerminalInput& input = device_.Input();
  // A terminal found gone takes no more keys, even those read before.
  if (!input.Usable() || device_.Output().Gone()) return std::nullopt;
  EnterKeyMode();
  std::optional<Key> key = input.TakeKey();
  TakeAnswers();
  return key;
}

// A write that found the terminal gone ends the run here, as a hang-up
// does: at a wait, so never in the middle of a save.
void TerminalHost::WaitForKey() {
  TerminalInput& input = device_.Input();
  if (!input.Usable() || device_.Output().Gone()) throw HostInterrupted{SIGHUP};
  EnterKeyMode();
  for (;;) {
    HandleEvents();
    if (device_.Output().Gone()) throw HostInterrupted{SIGHUP};
    bool key = input.Wait();
    TakeAnswers();
    if (key) return;
  }
}

void TerminalHost::DiscardTypeahead() {
  TerminalInput& input = device_.Input();
  input.Pump();  // an answer to a query is kept, only keys are discarded
  TakeAnswers();
  if (!input.Usable()) return;
  EnterKeyMode();
  input.Discard();
}

void TerminalHost::Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void TerminalHost::Bell() {
  if (!device_.Usable()) return;
  if (screen_) {
    screen_->Bell();
    return;
  }
  device_.Output().Queue("\a");
  device_.Output().Flush();
}

bool TerminalHost::StdinIsConsole() const { return device_.IsThis(0); }
bool TerminalHost::StdoutIsConsole() const { return device_.IsThis(1); }

void TerminalHost::WriteStdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(1, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace dv
