// Keys from the terminal: reading what is waiting, the wait for a key with
// the short wait that tells a lone Esc from the start of a sequence, and
// the events that arrive as signals (resize, stop, continue, the end).
#pragma once

#include <chrono>
#include <optional>

#include "console/Host.h"
#include "platform/terminal/keys/KeyDecoder.h"

namespace dv {

class TerminalInput {
 public:
  // `fd`: the terminal opened for reading, non-blocking; -1 for none.
  explicit TerminalInput(int fd, int escDelayMs) : fd_(fd), escDelayMs_(escDelayMs) {}

  KeyDecoder& Decoder() { return decoder_; }
  bool Usable() const { return fd_ >= 0; }
  int EscDelayMs() const { return escDelayMs_; }
  // The last read found the terminal gone or at its end.
  bool Closed() const { return gone_ || sawEof_; }

  // Reads what is waiting; the byte count.
  std::size_t Pump();
  std::optional<Key> TakeKey();
  // Blocks until a key is decoded (true), or a signal was noted or an
  // answer of the terminal came (false).
  // Throws HostInterrupted for a signal that ends the program, or input
  // that is gone for good.
  bool Wait();
  // Keys typed ahead are dropped, those read and those still unread.
  void Discard();
  // Waits at most until `until` for something to read.
  void WaitReadable(std::chrono::steady_clock::time_point until);
  // Answers to the host's queries may come until `until`: meanwhile the
  // rest of one cut short is no key (KeyDecoder::ExpectAnswers).
  void ExpectAnswersUntil(std::chrono::steady_clock::time_point until);
  // They came, or never will: every byte is read afresh.
  void AnswersSettled();

  // The next event noted since the last call, one at a time: a stop comes
  // first, as the continue after it belongs to it.
  enum class Event { Suspend, Resume, Resize };
  static std::optional<Event> NextEvent();

 private:
  using Clock = std::chrono::steady_clock;
  bool KeyCame() {
    idle_ = 0;
    return true;
  }
  bool EscWaitOver() const { return Clock::now() - lastByte_ >= std::chrono::milliseconds(escDelayMs_); }
  void CheckAnswerDeadline();

  int fd_;
  int escDelayMs_;
  KeyDecoder decoder_;
  Clock::time_point lastByte_{};
  bool gone_ = false;
  bool sawEof_ = false;
  int idle_ = 0;
  std::optional<Clock::time_point> answersUntil_;
};

// ESCDELAY from the environment, in milliseconds (25 when unset or unusable).
int EscDelayFromEnvironment();

}  // namespace dv
