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
// added; they win over the generic reading.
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

// True for every key the decoder can report: an ordinary key (code 1-255,
// scan 0) or an extended one (code 0 and a scan code it knows).
bool IsDecodableKey(const Key& key);

// The code page 437 code whose glyph is `c`, for typed characters 128-255;
// nothing when no code above 127 shows that character.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t c);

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
  bool Pending() const { return !buffer_.empty(); }
  std::size_t HeldBytes() const { return buffer_.size(); }
  std::optional<Key> Next();
  bool HasKey() const { return !keys_.empty(); }
  void Clear();

  // Replies to the host's queries, taken out of the input, never keys.
  // The cursor's shape (DECSCUSR number) the terminal reported, -1 for an
  // answer that names none; nothing when no answer came since the last call.
  std::optional<int> TakeCursorShapeReply();
  // A primary device attributes reply came since the last call.
  bool TakeDeviceAttributes();

 private:
  enum class Parse { Key, Drop, Partial };
  void Decode(bool flushing);
  Parse ParseEscape(std::string_view s, std::size_t& used, Key& key);
  Parse ParseReply(std::string_view s, std::size_t& used);
  static Parse ParseUtf8(std::string_view s, std::size_t& used, Key& key);

  bool utf8_;
  std::string buffer_;  // bytes not yet decided
  std::deque<Key> keys_;
  std::vector<std::pair<std::string, Key>> exact_;
  std::optional<int> cursorShapeReply_;
  bool sawDeviceAttributes_ = false;
};

}  // namespace dv
