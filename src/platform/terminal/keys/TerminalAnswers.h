// What the terminal told of itself, kept for the whole run: the questions
// the host asks it once, and what their answers taught (its cursor shape
// at start, the kitty keyboard protocol, synchronized output). The answers
// come in the key input; which of them count is the requests' to say.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/keys/KeyDecoder.h"
#include "platform/terminal/keys/TerminalRequests.h"

namespace dv {

class TerminalAnswers {
 public:
  using Request = TerminalRequests::Request;

  // The questions, once per terminal: the kitty keyboard protocol's flags,
  // synchronized output, the cursor's shape (`askShape`), and last the
  // primary device attributes, which nearly every terminal answers. Never
  // awaited; answers are taken whenever they come. Empty once asked.
  std::string Questions(bool askShape);

  // What the answers waiting in `decoder` taught that the screen acts on.
  struct News {
    bool cursorShape = false;
    bool kittyKeys = false;
  };
  News Take(KeyDecoder& decoder);

  // The DECSCUSR number it reported; -1 unknown.
  int StartShape() const { return startShape_; }
  bool KittyKeys() const { return kittyKeys_; }
  bool SyncOutput() const { return syncOutput_; }
  TerminalRequests& Requests() { return requests_; }

 private:
  TerminalRequests requests_;
  int startShape_ = -1;
  bool kittyKeys_ = false;   // it has the kitty keyboard protocol
  bool syncOutput_ = false;  // it has synchronized output (mode 2026)
};

// "Disambiguate escape codes", pushed on the terminal's stack and popped.
inline constexpr std::string_view kPushKittyFlags = "\x1b[>1u";
inline constexpr std::string_view kPopKittyFlags = "\x1b[<u";

}  // namespace dv
