/*
 * Keeps the changes made to the terminal on a stack and computes the termios modes from the steps
 * on it, beginning with the modes found at start. Push adds a step, UndoTo and Drop take steps off
 * and run their undo, while UndoForStop and Reapply undo and redo without forgetting them. Mode
 * steps go through tcsetattr at once; the others only queue bytes on the shared output. Completed
 * changes end in Publish, which refreshes what a signal handler would write.
 */
#include "platform/terminal/device/TerminalModes.h"

#include <algorithm>
#include <cerrno>

#include "platform/terminal/device/TerminalSignals.h"

namespace dv {

termios ScreenModesFrom(const termios& start) {
  termios t = start;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_lflag |= NOFLSH;  // an interrupt character drops nothing
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

TerminalModes::TerminalModes(TerminalOutput& out, const termios& start) : out_(out), fd_(out.Fd()), start_(start) {}

TerminalModes::~TerminalModes() { UndoTo(0); }

bool TerminalModes::Has(Step step) const {
  return std::any_of(steps_.begin(), steps_.end(), [step](const Entry& e) { return e.step == step; });
}

termios TerminalModes::Wanted() const {
  // The screen's modes override the other two mode steps, which count again once it is undone.
  if (Has(Step::ScreenModes)) return ScreenModesFrom(start_);
  termios t = start_;
  if (Has(Step::BreakOff)) t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  if (Has(Step::KeyReading)) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  }
  return t;
}

bool TerminalModes::SetModes(const termios& t) {
  int r;
  while ((r = tcsetattr(fd_, TCSADRAIN, &t)) != 0 && errno == EINTR) {
  }
  return r == 0;
}

std::size_t TerminalModes::Above(Step step) const {
  // With BreakOff, ScreenModes, Screen on the stack, the depth above ScreenModes is 2, so
  // UndoTo(2) undoes Screen alone.
  for (std::size_t i = steps_.size(); i > 0; --i)
    if (steps_[i - 1].step == step) return i;
  return steps_.size();
}

bool TerminalModes::Push(Step step, std::string apply, std::string undo) {
  // Added first because Wanted reads the stack, and taken off again if the terminal refuses.
  steps_.push_back(Entry{step, std::move(apply), std::move(undo)});
  if (IsModes(step) && !SetModes(Wanted())) {
    steps_.pop_back();
    return false;
  }
  out_.Queue(steps_.back().apply);
  Publish();
  return true;
}

void TerminalModes::Replace(Step step, std::string apply, std::string undo) {
  for (Entry& e : steps_)
    if (e.step == step) {
      e.apply = apply;
      e.undo = undo;
    }
  Publish();
}

void TerminalModes::SetEmergencyLead(std::string lead) {
  lead_ = std::move(lead);
  Publish();
}

// Bytes are written before modes change: the modes wait for them to drain.
void TerminalModes::Undo(const Entry& e) {
  if (!IsModes(e.step)) {
    out_.Queue(e.undo);
    return;
  }
  out_.Flush();
  SetModes(Wanted());
}

void TerminalModes::UndoTo(std::size_t depth) {
  while (steps_.size() > depth) {
    Entry e = std::move(steps_.back());
    // Off the stack before Undo runs, as Wanted must no longer count it.
    steps_.pop_back();
    Undo(e);
  }
  out_.Flush();
  Publish();
}

void TerminalModes::Drop(Step step) {
  auto it = std::find_if(steps_.rbegin(), steps_.rend(), [step](const Entry& e) { return e.step == step; });
  if (it == steps_.rend()) return;
  Entry e = std::move(*it);
  // base() of a reverse iterator points one past its element, so next(it).base() is the element
  // itself.
  steps_.erase(std::next(it).base());
  Undo(e);
  out_.Flush();
  Publish();
}

void TerminalModes::UndoForStop() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
    if (!IsModes(it->step) && it->step != Step::WindowSize) out_.Queue(it->undo);
  out_.Flush();
  // Straight to the modes found at start: the steps stay on the stack, so Wanted would still count
  // them.
  SetModes(start_);
  stopped_ = true;
  Publish();
}

void TerminalModes::Reapply(bool afterStop) {
  stopped_ = false;
  SetModes(Wanted());
  for (const Entry& e : steps_)
    if (e.step == Step::Keypad || (afterStop && !IsModes(e.step) && e.step != Step::WindowSize)) out_.Queue(e.apply);
  Publish();
}

void TerminalModes::Publish() {
  std::string escapes;
  bool bytes = false, modes = false;
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
    if (stopped_ && it->step != Step::WindowSize) continue;  // undone for the stop
    modes = modes || IsModes(it->step);
    bytes = bytes || !IsModes(it->step);
    escapes += it->undo;
  }
  // The lead is sent only with a step that is not a termios one; termios steps alone leave the
  // string empty.
  termsig::SetEmergencyEscapes(bytes ? lead_ + escapes : std::string());
  if (steps_.empty())
    termsig::SetEmergencyModes(-1, nullptr);
  else
    termsig::SetEmergencyModes(fd_, modes ? &start_ : nullptr);
}

}  // namespace dv
