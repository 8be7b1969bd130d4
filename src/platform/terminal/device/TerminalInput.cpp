/*
 * Moves bytes from the non-blocking descriptor into the key decoder and hands out decoded keys.
 * Pump does the reading and notes end of input or a lost terminal; Wait loops around it, sleeping
 * in poll on the terminal and the signal wake pipe until there is a key, a reply or a signal to
 * deal with. The time of the last byte decides when a pending Esc becomes a key of its own.
 * Without a descriptor Pump and TakeKey return nothing and Wait throws.
 */
#include "platform/terminal/device/TerminalInput.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/terminal/device/TerminalSignals.h"

namespace dv {

int EscDelayFromEnvironment() {
  const char* v = std::getenv("ESCDELAY");
  if (v == nullptr || *v == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(v, &end, 10);
  // Takes 0 to 10000 with nothing after the digits: "50" gives 50, "50ms" gives 25.
  if (*end != '\0' || ms < 0 || ms > 10000) return 25;
  return static_cast<int>(ms);
}

std::size_t TerminalInput::Pump() {
  std::size_t total = 0;
  if (fd_ < 0) return total;
  CheckAnswerDeadline();
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      // An Esc whose wait ran out before these bytes came stays a key of its own.
      if (decoder_.Pending() && EscWaitOver()) decoder_.Flush();
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      lastByte_ = Clock::now();
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) {
      sawEof_ = true;
      break;
    }
    if (errno == EINTR) continue;
    // EAGAIN only means nothing is waiting; an error other than that or EINTR marks the terminal
    // as lost.
    if (errno != EAGAIN && errno != EWOULDBLOCK) gone_ = true;
    break;
  }
  if (decoder_.Pending() && EscWaitOver()) decoder_.Flush();
  return total;
}

std::optional<Key> TerminalInput::TakeKey() {
  if (fd_ < 0) return std::nullopt;
  if (!decoder_.HasKey()) Pump();
  return decoder_.Next();
}

bool TerminalInput::Wait() {
  if (fd_ < 0) throw HostInterrupted{SIGHUP};
  for (;;) {
    if (int sig = termsig::StopSignal()) throw HostInterrupted{sig};
    sawEof_ = false;
    if (!decoder_.HasKey()) Pump();
    if (decoder_.HasKey()) return KeyCame();
    if (decoder_.HasReply()) return false;  // for the host to act on
    if (gone_) throw HostInterrupted{SIGHUP};
    int timeout = -1;
    if (decoder_.Pending()) {
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_).count();
      // With a delay of 25, 10 ms waited leaves 15 and 40 ms leaves 0; a negative value would make
      // poll wait forever.
      timeout = static_cast<int>(std::max<long long>(0, escDelayMs_ - waited));
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {termsig::WakeFd(), POLLIN, 0}};
    int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (r < 0) {
      if (errno == EINTR) return false;
      throw HostInterrupted{SIGHUP};
    }
    // Only pending input sets a timeout, so its wait is over and the decoder is flushed.
    if (r == 0) {
      CheckAnswerDeadline();
      decoder_.Flush();
      continue;
    }
    if (fds[1].revents != 0) {
      termsig::DrainWake();
      return false;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // A key sent just before the hang-up may still be readable, so it is delivered before the
      // throw.
      Pump();
      if (decoder_.HasKey()) return KeyCame();
      throw HostInterrupted{SIGHUP};
    }
    // idle_ counts empty wake-ups since the last key Wait returned; the 101st ends the wait.
    if (fds[0].revents & POLLIN) {
      // Readable yet nothing to read: end of input, or (again and again) gone.
      if (Pump() == 0 && !decoder_.HasKey() && (sawEof_ || ++idle_ > 100)) throw HostInterrupted{SIGHUP};
    }
  }
}

void TerminalInput::Discard() {
  decoder_.Clear();
  if (fd_ < 0) return;
  tcflush(fd_, TCIFLUSH);
  char buffer[256];
  while (::read(fd_, buffer, sizeof buffer) > 0) {
  }
}

void TerminalInput::WaitReadable(Clock::time_point until) {
  if (fd_ < 0) return;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left <= 0) return;
  pollfd p{fd_, POLLIN, 0};
  poll(&p, 1, static_cast<int>(left));
}

void TerminalInput::ExpectAnswersUntil(Clock::time_point until) {
  answersUntil_ = until;
  decoder_.ExpectAnswers(true);
}

void TerminalInput::AnswersSettled() {
  answersUntil_.reset();
  decoder_.ExpectAnswers(false);
}

void TerminalInput::CheckAnswerDeadline() {
  if (answersUntil_ && Clock::now() >= *answersUntil_) AnswersSettled();
}

std::optional<TerminalInput::Event> TerminalInput::NextEvent() {
  if (termsig::TakeSuspend()) return Event::Suspend;
  if (termsig::TakeContinue()) return Event::Resume;
  if (termsig::TakeResize()) return Event::Resize;
  return std::nullopt;
}

}  // namespace dv
