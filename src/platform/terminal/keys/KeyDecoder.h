// Turns the bytes a terminal sends into PC keys (character code, scan code).
// Pure: no terminal, no clock. The caller feeds bytes as they arrive and,
// when nothing more has come for a short while, says so with Flush(), which
// settles a lone Esc (or drops a cut-off sequence).
//
// Understood without any terminal description: C0 controls, UTF-8 (or
// Latin-1) text mapped back to code page 437, and the usual CSI / SS3 key
// sequences of xterm, tmux, screen, rxvt and the Linux console, with their
// Shift/Alt/Ctrl modifier forms. Esc with a key at once is that key with Alt
// held, one PC key (Alt+X is code 0, scan 45). Extra exact sequences (from terminfo) can be
// added; they win over the generic reading. With the kitty keyboard
// protocol on, its forms (CSI code ; modifiers u, modifiers with event
// kinds) are read too.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Host.h"
#include "console/ScanCodes.h"

namespace dv {

// An answer of the terminal to one of the host's queries, taken out of the
// input; whether it counts is for the host to say.
struct TerminalReply {
  enum class Kind {
    CursorShape,       // DECRQSS for DECSCUSR: value the shape, -1 for none named
    KeyboardFlags,     // CSI ? flags u: value the flags
    Mode,              // DECRPM: `mode`, and value its state (0 unknown ... 4)
    DeviceAttributes,  // CSI ? ... c
  };
  Kind kind;
  int value = -1;
  int mode = 0;
  bool operator==(const TerminalReply&) const = default;
};

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; otherwise bytes above 127 are Latin-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // An exact sequence (at least two bytes, starting with Esc) for a key.
  void AddSequence(std::string_view bytes, Key key);

  void Feed(std::string_view bytes);
  // Nothing more came in time: a lone Esc becomes the Esc key, a cut-off
  // sequence or character is dropped.
  void Flush();
  // True while the buffer ends in the start of a sequence that more bytes
  // could complete (the caller waits a little, then flushes).
  bool Pending() const { return !buffer_.empty() || skip_ != Skip::None; }
  std::size_t HeldBytes() const { return buffer_.size(); }
  std::optional<Key> Next();
  bool HasKey() const { return !keys_.empty(); }
  void Clear();

  // The kitty keyboard protocol's key forms are read (the terminal was
  // told to send them).
  void SetKittyKeys(bool on) { kitty_ = on; }

  // Replies to the host's queries, in the order they came; never keys.
  std::optional<TerminalReply> TakeReply();
  bool HasReply() const { return !replies_.empty(); }

  // Answers to the host's queries may still come. Meanwhile the head of an
  // answer dropped (broken off by another Esc or a control, or cut by a
  // flush) takes the rest of that answer with it when the rest comes:
  // for CSI its parameter and intermediate bytes and one final byte, for a
  // control string everything up to its terminator. Keys that come whole
  // in between still count. Off, or a device-attributes answer (which
  // comes after every other), and every byte is read afresh again.
  void ExpectAnswers(bool on);

 private:
  enum class Parse { Key, Drop, Partial };
  // A sequence too long for the buffer, dropped to its end as it comes.
  enum class Skip { None, Csi, PrivateCsi, String };
  // The rest of an answer whose head was dropped, to drop as it comes.
  enum class Tail { None, Csi, String };
  void Decode(bool flushing);
  std::size_t SkipOn(std::string_view s, bool flushing);
  std::size_t TailOn(std::string_view s);
  void HeadDropped(Tail tail);
  void SkipEnded();
  void AttributesCame();
  Parse ParseCsi(std::string_view s, std::size_t& used, Key& key);
  Parse CsiKey(std::string_view params, char final, Key& key) const;
  Parse ParseEscape(std::string_view s, std::size_t& used, Key& key);
  Parse ParseReply(std::string_view s, std::size_t& used);
  static Parse ParseUtf8(std::string_view s, std::size_t& used, Key& key);

  bool utf8_;
  std::string buffer_;  // bytes not yet decided
  std::deque<Key> keys_;
  std::vector<std::pair<std::string, Key>> exact_;
  std::deque<TerminalReply> replies_;
  bool kitty_ = false;
  Skip skip_ = Skip::None;
  bool skipIsAnswer_ = false;  // what is skipped began as an answer's head
  bool answersDue_ = false;
  Tail tail_ = Tail::None;
};

}  // namespace dv
