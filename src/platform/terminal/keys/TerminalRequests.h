// What the host asked the terminal and which answers count. A terminal
// answers in order, so the answer to the device attributes request, sent
// last, settles every request sent before it: what has not been answered
// by then never will be. Only the first answer to a request still
// outstanding counts; a later look-alike (a paste, a reply to someone else)
// is no answer.
#pragma once

#include <array>
#include <chrono>

#include "platform/terminal/keys/KeyDecoder.h"

namespace dv {

class TerminalRequests {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Request {
    KeyboardFlags,     // CSI ? u: the kitty keyboard protocol's flags
    SyncOutput,        // DECRQM 2026: synchronized output
    CursorShape,       // DECRQSS for DECSCUSR
    DeviceAttributes,  // CSI c, always sent last
    WindowSize,        // CSI 8 ; rows ; columns t: granted by a new size, or not
    kCount
  };

  void Asked(Request r, Clock::time_point at = Clock::now());
  bool WasAsked(Request r) const { return Of(r).asked; }
  bool Outstanding(Request r) const { return Of(r).asked && !Of(r).settled; }
  // One of the answers that come as bytes is still to come.
  bool AwaitingReply() const;
  Clock::time_point AskedAt(Request r) const { return Of(r).at; }
  // A request settled without an answer in the input (the window grew).
  void Settle(Request r) { At(r).settled = true; }

  // Whether `reply` answers an outstanding request; it settles that request
  // (and for the device attributes, every one before it).
  bool Counts(const TerminalReply& reply);

 private:
  struct State {
    bool asked = false, settled = false;
    Clock::time_point at{};
  };
  State& At(Request r) { return states_[static_cast<std::size_t>(r)]; }
  const State& Of(Request r) const { return states_[static_cast<std::size_t>(r)]; }
  std::array<State, static_cast<std::size_t>(Request::kCount)> states_{};
};

}  // namespace dv
