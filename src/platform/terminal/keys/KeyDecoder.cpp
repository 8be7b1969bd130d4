#include "platform/terminal/keys/KeyDecoder.h"

#include <algorithm>
#include <array>

#include "console/Cp437.h"
#include "platform/terminal/keys/AltKeys.h"
#include "platform/terminal/keys/KeySequences.h"
#include "platform/terminal/keys/KittyKeys.h"
#include "text/Utf8.h"

namespace dv {

using namespace keyseq;

namespace {

constexpr char kEsc = '\x1b';
// Longer than any key sequence; a run this long without its final byte is noise.
constexpr std::size_t kMaxSequence = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

// The heads of the answers the host asks for; no key sequence begins so.
bool CsiAnswerHead(std::string_view s) {
  return s.size() >= 3 && s[0] == kEsc && s[1] == '[' && (s[2] == '?' || s[2] == '>');
}
bool StringAnswerHead(std::string_view s) {
  return s.size() >= 4 && s[0] == kEsc && s[1] == 'P' && (s[2] == '0' || s[2] == '1') && s[3] == '$';
}

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, Key key) {
  if (bytes.size() < 2 || bytes[0] != kEsc || bytes.size() > kMaxSequence) return;
  for (auto& [seq, k] : exact_)
    if (seq == bytes) {
      k = key;
      return;
    }
  exact_.emplace_back(std::string(bytes), key);
}

void KeyDecoder::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  Decode(false);
}

void KeyDecoder::Flush() { Decode(true); }

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::Clear() {
  // An answer's head among the bytes dropped: the rest of it is no key either.
  if (skip_ != Skip::None)
    SkipEnded();
  else if (CsiAnswerHead(buffer_))
    HeadDropped(Tail::Csi);
  else if (StringAnswerHead(buffer_))
    HeadDropped(Tail::String);
  buffer_.clear();
  keys_.clear();
}

void KeyDecoder::ExpectAnswers(bool on) {
  answersDue_ = on;
  if (!on) tail_ = Tail::None;
}

void KeyDecoder::HeadDropped(Tail tail) {
  if (answersDue_) tail_ = tail;
}

// A long sequence broken off or cut short before its end.
void KeyDecoder::SkipEnded() {
  if (skipIsAnswer_) HeadDropped(skip_ == Skip::String ? Tail::String : Tail::Csi);
  skip_ = Skip::None;
}

// The terminal answers in order and this answer comes last: nothing of an
// earlier one follows it.
void KeyDecoder::AttributesCame() {
  replies_.push_back({TerminalReply::Kind::DeviceAttributes});
  answersDue_ = false;
  tail_ = Tail::None;
}

void KeyDecoder::Decode(bool flushing) {
  std::size_t pos = 0;
  while (pos < buffer_.size()) {
    std::string_view rest(buffer_);
    rest.remove_prefix(pos);
    if (skip_ != Skip::None) {
      pos += SkipOn(rest, flushing);
      if (skip_ != Skip::None) break;  // all of it dropped, or a terminator's first byte held
      continue;
    }
    if (tail_ != Tail::None) {
      if (std::size_t n = TailOn(rest)) {
        pos += n;
        continue;
      }
    }
    std::uint8_t b = Byte(rest[0]);
    Key key;
    std::size_t used = 1;
    Parse result;
    if (b == 0x1B) {
      result = ParseEscape(rest, used, key);
    } else if (b < 0x80) {
      result = Parse::Key;
      if (b == 0)
        key = Key{0, scan::kCtrlAt};
      else if (b == 0x7F)
        key = Key{8, 0};  // the Backspace key of most terminals
      else
        key = Key{b, 0};
    } else if (utf8_) {
      result = ParseUtf8(rest, used, key);
    } else {
      auto typed = TypedKey(b);
      result = typed ? Parse::Key : Parse::Drop;
      if (typed) key = *typed;
    }

    if (result == Parse::Partial) {
      if (!flushing) break;
      // A control string cut off with an Esc last: the string is dropped,
      // the Esc read afresh.
      if (StringAnswerHead(rest) && rest.back() == kEsc) {
        HeadDropped(Tail::String);
        pos += rest.size() - 1;
        continue;
      }
      // Nothing more is coming: a lone Esc is the Esc key, Esc and one more
      // byte that begins a sequence (Alt+[, Alt+O, Alt+Esc) that Alt key;
      // anything longer cut off is dropped whole, never turned into stray keys.
      if (b == 0x1B && rest.size() == 1) keys_.push_back(Key{27, 0});
      if (b == 0x1B && rest.size() == 2 && Byte(rest[1]) < 0x80) keys_.push_back(AltKeyOf(Byte(rest[1])));
      if (CsiAnswerHead(rest)) HeadDropped(Tail::Csi);
      if (StringAnswerHead(rest)) HeadDropped(Tail::String);
      pos = buffer_.size();
      break;
    }
    if (result == Parse::Key) keys_.push_back(key);
    pos += used;
  }
  buffer_.erase(0, pos);
  if (flushing && skip_ != Skip::None) SkipEnded();  // nothing more came: the rest was cut off
}

// The rest of an answer whose head was dropped: how many bytes of it start
// `s`, 0 where the first byte is no part of it and is read as it is (a key
// that came in between, or the start of one).
std::size_t KeyDecoder::TailOn(std::string_view s) {
  const std::uint8_t b = Byte(s[0]);
  if (tail_ == Tail::Csi) {
    if (b >= 0x20 && b <= 0x3F) return 1;
    if (b >= 0x40 && b <= 0x7E) {
      tail_ = Tail::None;
      return 1;
    }
    return 0;
  }
  if (b == 0x1B) {
    if (s.size() < 2 || s[1] != '\\') return 0;
    tail_ = Tail::None;
    return 2;
  }
  // Answers are printable ASCII: Backspace (DEL) and typed text past ASCII
  // are keys that came in between.
  return b < 0x20 || b >= 0x7F ? 0 : 1;
}

// Drops the rest of a long sequence: up to and with its final byte (the
// string terminator of a control string); a byte that cannot belong to it
// ends it and is read as it is, and so does an Esc that is no terminator
// or that is left at a flush. What a long sequence ends as may still be an
// answer (xterm's device attributes run past the buffer).
std::size_t KeyDecoder::SkipOn(std::string_view s, bool flushing) {
  std::size_t i = 0;
  if (skip_ == Skip::String) {
    for (; i < s.size(); ++i) {
      if (s[i] != kEsc) continue;
      if (i + 1 >= s.size() && !flushing) return i;  // the terminator may be on its way
      if (i + 1 < s.size() && s[i + 1] == '\\') {
        skip_ = Skip::None;
        return i + 2;
      }
      SkipEnded();
      return i;
    }
    return i;
  }
  for (; i < s.size(); ++i) {
    std::uint8_t b = Byte(s[i]);
    if (b >= 0x20 && b <= 0x3F) continue;
    if (b >= 0x40 && b <= 0x7E) {
      if (skip_ == Skip::PrivateCsi && s[i] == 'c') AttributesCame();
      skip_ = Skip::None;
      return i + 1;
    }
    SkipEnded();
    return i;
  }
  return i;
}

KeyDecoder::Parse KeyDecoder::ParseEscape(std::string_view s, std::size_t& used, Key& key) {
  // Exact sequences first: the longest complete one, unless a longer one
  // could still be coming.
  std::size_t best = 0;
  bool longer = false;
  for (const auto& [seq, k] : exact_) {
    if (s.size() >= seq.size() && s.substr(0, seq.size()) == seq) {
      if (seq.size() > best) {
        best = seq.size();
        key = k;
      }
    } else if (seq.size() > s.size() && seq.substr(0, s.size()) == s) {
      longer = true;
    }
  }
  if (longer) return Parse::Partial;
  if (best > 0) {
    used = best;
    return Parse::Key;
  }

  if (s.size() < 2) return Parse::Partial;
  if (s[1] == '[') return ParseCsi(s, used, key);
  if (s[1] == 'O') {
    std::size_t j = 2;
    while (j < s.size() && IsDigit(s[j]) && j < 4) ++j;
    if (j >= s.size()) return Parse::Partial;
    char f = s[j];
    if (Byte(f) < 0x40 || Byte(f) > 0x7E) {
      used = j;
      return Parse::Drop;
    }
    used = j + 1;
    int modifier = j > 2 ? s[j - 1] - '0' : 1;
    if (int base = LetterBase(f); base >= 0) {
      key = Extended(base, modifier);
      return Parse::Key;
    }
    if (f >= 'a' && f <= 'd') {  // rxvt Ctrl+arrows
      key = Extended(LetterBase(static_cast<char>(f - 'a' + 'A')), 5);
      return Parse::Key;
    }
    // The numeric keypad in application mode.
    static constexpr std::string_view kKeypadFinals = "pqrstuvwxyMjkmnolX";
    static constexpr std::string_view kKeypadChars = "0123456789\r*+-./,=";
    if (auto at = kKeypadFinals.find(f); at != std::string_view::npos) {
      key = Key{Byte(kKeypadChars[at]), 0};
      return Parse::Key;
    }
    return Parse::Drop;
  }
  if (s[1] == 'P') {  // a status reply (DCS 0 $ or DCS 1 $), otherwise Alt+P
    if (s.size() < 3) return Parse::Partial;
    if (s[2] == '0' || s[2] == '1') {
      if (s.size() < 4) return Parse::Partial;
      if (s[3] == '$') return ParseReply(s, used);
    }
  }
  // Alt with a key that sends a sequence, one level only: Esc Esc Esc is
  // Alt+Esc, then Esc.
  if (s[1] == kEsc) {
    // An answer right behind an Esc: no Alt with an answer, the Esc was the key.
    if (s.size() >= 4 && ((s[2] == 'P' && (s[3] == '0' || s[3] == '1')) || (s[2] == '[' && s[3] == '?'))) {
      key = Key{27, 0};
      return Parse::Key;
    }
    // Not yet told apart from an answer, even where a key's sequence is that short.
    if (s.size() == 3 && (s[2] == 'P' || s[2] == '[')) return Parse::Partial;
    if (s.size() >= 3 && s[2] == kEsc) {
      used = 2;
      key = AltKeyOf(Byte(kEsc));
      return Parse::Key;
    }
    Parse inner = ParseEscape(s.substr(1), used, key);
    if (inner == Parse::Partial) return Parse::Partial;
    used += 1;
    if (inner == Parse::Key) key = AltOf(key);
    return inner;
  }
  // Esc with one more key at once: that key with Alt held.
  if (Byte(s[1]) >= 0x80 && utf8_) {
    Key ignored;
    Parse inner = ParseUtf8(s.substr(1), used, ignored);
    if (inner == Parse::Partial) return Parse::Partial;
    used += 1;
  } else {
    used = 2;
  }
  key = Byte(s[1]) >= 0x80 ? Key{0, scan::kNoPcKey} : AltKeyOf(Byte(s[1]));
  return Parse::Key;
}

KeyDecoder::Parse KeyDecoder::ParseCsi(std::string_view s, std::size_t& used, Key& key) {
  if (s.size() < 3) return Parse::Partial;
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return Parse::Partial;
    char f = s[3];
    if (f >= 'A' && f <= 'E') {
      used = 4;
      key = Extended(pckey::F1 + (f - 'A'), 1);
      return Parse::Key;
    }
    used = (Byte(f) >= 0x40 && Byte(f) <= 0x7E) ? 4 : 3;
    return Parse::Drop;
  }
  // Scanned no further than kMaxSequence, so that where the reads were cut
  // never changes what a run of noise decodes to; a longer one is dropped
  // to its end.
  const std::size_t end = std::min(s.size(), kMaxSequence);
  const bool isPrivate = Byte(s[2]) >= 0x3C && Byte(s[2]) <= 0x3F;
  const bool answerHead = CsiAnswerHead(s);
  std::size_t j = 2;
  while (j < end && Byte(s[j]) >= 0x30 && Byte(s[j]) <= 0x3F) ++j;
  std::size_t paramEnd = j;
  // rxvt ends its Shift forms with '$', which is otherwise an intermediate.
  while (j < end && Byte(s[j]) >= 0x20 && Byte(s[j]) <= 0x2F && (s[j] != '$' || isPrivate)) ++j;
  if (j >= kMaxSequence) {
    used = kMaxSequence;
    skip_ = isPrivate ? Skip::PrivateCsi : Skip::Csi;
    skipIsAnswer_ = answerHead;
    return Parse::Drop;
  }
  if (j >= s.size()) return Parse::Partial;
  char f = s[j];
  if (!((Byte(f) >= 0x40 && Byte(f) <= 0x7E) || f == '$')) {
    used = j;  // broken off by a control or another Esc: drop what came, keep that byte
    if (answerHead) HeadDropped(Tail::Csi);
    return Parse::Drop;
  }
  used = j + 1;
  std::string_view params = s.substr(2, paramEnd - 2);
  std::string_view between = s.substr(paramEnd, j - paramEnd);
  if (isPrivate) {  // replies and reports
    if (params[0] != '?') return Parse::Drop;
    auto [p1, p2] = Params(params.substr(1));
    if (f == 'c' && between.empty()) AttributesCame();
    if (f == 'u' && between.empty()) replies_.push_back({TerminalReply::Kind::KeyboardFlags, p1});
    if (f == 'y' && between == "$") replies_.push_back({TerminalReply::Kind::Mode, p2, p1});
    return Parse::Drop;
  }
  if (!between.empty()) return Parse::Drop;  // intermediates: not a key
  return CsiKey(params, f, key);
}

KeyDecoder::Parse KeyDecoder::CsiKey(std::string_view params, char f, Key& key) const {
  if (kitty_) {
    // The protocol's forms: modifiers with its own bits, the event after a colon.
    kitty::Fields k = kitty::ParseFields(params);
    if (k.event == 2 || k.event == 3) return Parse::Drop;  // a repeat or a release
    if (f == 'u') return kitty::KeyOf(k.code, k.modifiers, key) ? Parse::Key : Parse::Drop;
    if (int base = f == '~' ? TildeBase(k.code) : LetterBase(f); base >= 0) {
      int modifier = kitty::XtermModifier(k.modifiers);
      key = modifier < 0 ? Key{0, scan::kNoPcKey} : Extended(base, modifier);
      return Parse::Key;
    }
    if (f == '~') return Parse::Drop;
  }
  auto [p1, p2] = Params(params);
  int base = -1, modifier = 1;
  switch (f) {
    case '~':
      base = TildeBase(p1);
      modifier = p2;
      break;
    case '^':
      base = TildeBase(p1);
      modifier = 5;
      break;  // rxvt Ctrl
    case '@':
      base = TildeBase(p1);
      modifier = 6;
      break;  // rxvt Ctrl+Shift
    case '$':
      base = TildeBase(p1);
      modifier = 2;
      break;  // rxvt Shift
    case 'Z': key = Key{0, scan::kShiftTab}; return Parse::Key;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift+arrows
      base = LetterBase(static_cast<char>(f - 'a' + 'A'));
      modifier = 2;
      break;
    default:
      base = LetterBase(f);
      modifier = p2;
      break;
  }
  if (base < 0) return Parse::Drop;
  key = Extended(base, modifier);
  return Parse::Key;
}

// DCS ... ST, taken whole. The answer about the cursor's shape is kept:
// "1$r" (or "0$r" from older xterms), the DECSCUSR number, " q". As in
// the terminals' own parsers, an Esc that is no terminator ends the string
// (dropped) and is read afresh.
KeyDecoder::Parse KeyDecoder::ParseReply(std::string_view s, std::size_t& used) {
  const std::size_t limit = std::min(s.size(), kMaxSequence);
  std::size_t end = 4;
  while (end < limit && s[end] != kEsc) ++end;
  if (end == limit) {
    if (s.size() < kMaxSequence) return Parse::Partial;
    used = kMaxSequence;
    skip_ = Skip::String;
    skipIsAnswer_ = true;
    return Parse::Drop;
  }
  if (end + 1 == s.size()) return Parse::Partial;  // the terminator may be on its way
  if (s[end + 1] != '\\') {
    used = end;
    HeadDropped(Tail::String);
    return Parse::Drop;
  }
  if (end + 2 > kMaxSequence) {  // too long for an answer: dropped with its terminator
    used = end;
    skip_ = Skip::String;
    skipIsAnswer_ = true;
    return Parse::Drop;
  }
  used = end + 2;
  std::string_view body = s.substr(4, end - 4);
  int shape = -1;
  if (body.size() >= 3 && body.size() <= 5 && body[0] == 'r' && body.substr(body.size() - 2) == " q") {
    std::string_view digits = body.substr(1, body.size() - 3);
    if (std::all_of(digits.begin(), digits.end(), IsDigit)) {
      shape = 0;
      for (char c : digits) shape = shape * 10 + (c - '0');
    }
  }
  replies_.push_back({TerminalReply::Kind::CursorShape, shape});
  return Parse::Drop;
}

std::optional<TerminalReply> KeyDecoder::TakeReply() {
  if (replies_.empty()) return std::nullopt;
  TerminalReply r = replies_.front();
  replies_.pop_front();
  return r;
}

KeyDecoder::Parse KeyDecoder::ParseUtf8(std::string_view s, std::size_t& used, Key& key) {
  const utf8::Step step = utf8::Decode(s);
  used = step.length;
  if (step.kind == utf8::Step::Kind::Cut) return Parse::Partial;
  if (step.kind == utf8::Step::Kind::Invalid) return Parse::Drop;
  auto typed = TypedKey(step.c);
  if (!typed) return Parse::Drop;
  key = *typed;
  return Parse::Key;
}

}  // namespace dv
