// Terminal bytes to PC keys: what each terminal sends for each key the
// editor knows, decoded to (character code, scan code).
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/DecodableKey.h"
#include "support/TestSupport.h"

#include "platform/terminal/keys/AltKeys.h"
#include "platform/terminal/keys/KeyDecoder.h"
#include "platform/terminal/screen/TerminfoKeys.h"

// Last: it defines a macro for every capability name.
#include <term.h>

namespace {

using dv::Key;
using dv::KeyDecoder;

constexpr Key Ch(int c) { return Key{static_cast<std::uint8_t>(c), 0}; }
constexpr Key Ext(int scan) { return Key{0, static_cast<std::uint8_t>(scan)}; }

std::string Show(std::string_view bytes) { return dvtest::Escaped(bytes); }

std::string Show(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) out += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
  return out;
}

// Everything the bytes give once nothing more is coming.
std::vector<Key> Decode(KeyDecoder& d, std::string_view bytes) {
  d.Feed(bytes);
  d.Flush();
  std::vector<Key> keys;
  while (auto k = d.Next()) keys.push_back(*k);
  return keys;
}

std::vector<Key> Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  return Decode(d, bytes);
}

struct Case {
  const char* bytes;
  std::vector<Key> keys;
};

// The bytes seen from tmux 3.3 (any inner TERM), xterm (normal and keypad
// transmit mode), rxvt and the Linux console, and the plain control keys.
TEST(TerminalKeys, SequencesOfTheCommonTerminals) {
  const std::vector<Case> cases = {
      // Control keys arrive as their codes; Backspace as 8 either way.
      {"\x03\x13\x11\x16\x1a", {Ch(3), Ch(19), Ch(17), Ch(22), Ch(26)}},
      {"\r\t\x08\x7f", {Ch(13), Ch(9), Ch(8), Ch(8)}},
      {"\x01\x1c\x1d\x1e\x1f\n", {Ch(1), Ch(28), Ch(29), Ch(30), Ch(31), Ch(10)}},
      {"aZ 9~", {Ch('a'), Ch('Z'), Ch(' '), Ch('9'), Ch('~')}},
      // Cursor keys, normal and application mode.
      {"\x1b[A\x1b[B\x1b[D\x1b[C", {Ext(72), Ext(80), Ext(75), Ext(77)}},
      {"\x1bOA\x1bOB\x1bOD\x1bOC", {Ext(72), Ext(80), Ext(75), Ext(77)}},
      // Home and End: vt220 / tmux / Linux, rxvt, xterm, xterm keypad mode.
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {Ext(73), Ext(81), Ext(82), Ext(83)}},
      // F1-F12: xterm/tmux, vt220/rxvt, Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"\x1b[23~\x1b[24~", {Ext(133), Ext(134)}},
      // Ctrl forms: xterm/tmux, rxvt.
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~",
       {Ext(115), Ext(116), Ext(117), Ext(118), Ext(119), Ext(132)}},
      {"\x1bOd\x1bOc\x1b[8^\x1b[6^\x1b[7^\x1b[5^", {Ext(115), Ext(116), Ext(117), Ext(118), Ext(119), Ext(132)}},
      {"\x1bO5D\x1b[4;5~\x1b[1;5A", {Ext(115), Ext(117), Ext(141)}},
      // Shift leaves cursor keys alone; Shift+Tab, Shift+F1, Alt+Up.
      {"\x1b[1;2A\x1b[d\x1b[Z\x1b[1;2P\x1b[1;3A", {Ext(72), Ext(75), Ext(15), Ext(84), Ext(152)}},
      // The numeric keypad in application mode types its characters.
      {"\x1bOp\x1bOy\x1bOM\x1bOk", {Ch('0'), Ch('9'), Ch(13), Ch('+')}},
      // Replies and reports that are not keys vanish whole.
      {"\x1b[I\x1b[O\x1b[?1;2c\x1b[8;50;80t\x1b[200~x", {Ch('x')}},
      {"\x1b[99~\x1b[1 q\x1bOE\x1b[E", {}},
  };
  for (const Case& c : cases) {
    std::string_view bytes = c.bytes;
    EXPECT_EQ(Show(Decode(bytes)), Show(c.keys)) << "bytes " << Show(bytes);
  }
  EXPECT_EQ(Show(Decode(std::string_view("\0", 1))), Show({Ext(3)}));  // Ctrl+@
}

// The key strings each terminal's description lists decode to the key they
// name, with that description's keys added as the host adds them.
TEST(TerminalKeys, EveryTerminfoKeyOfTheCheckedTerminals) {
  struct Cap {
    const char* name;
    Key key;
  };
  const std::vector<Cap> caps = {
      {"kcuu1", Ext(72)},  {"kcud1", Ext(80)},  {"kcub1", Ext(75)},  {"kcuf1", Ext(77)},  {"khome", Ext(71)},
      {"kend", Ext(79)},   {"kpp", Ext(73)},    {"knp", Ext(81)},    {"kich1", Ext(82)},  {"kdch1", Ext(83)},
      {"kf1", Ext(59)},    {"kf2", Ext(60)},    {"kf3", Ext(61)},    {"kf4", Ext(62)},    {"kf5", Ext(63)},
      {"kf6", Ext(64)},    {"kf7", Ext(65)},    {"kf8", Ext(66)},    {"kf9", Ext(67)},    {"kf10", Ext(68)},
      {"kf11", Ext(133)},  {"kf12", Ext(134)},  {"kbs", Ch(8)},      {"kcbt", Ext(15)},   {"kLFT5", Ext(115)},
      {"kRIT5", Ext(116)}, {"kEND5", Ext(117)}, {"kNXT5", Ext(118)}, {"kHOM5", Ext(119)}, {"kPRV5", Ext(132)},
  };
  int null = open("/dev/null", O_WRONLY);
  for (const char* term : {"xterm", "xterm-256color", "tmux-256color", "screen", "screen-256color", "linux"}) {
    int err = 0;
    if (setupterm(const_cast<char*>(term), null, &err) != 0) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    auto info = dv::Terminfo::Load(term, null);
    ASSERT_NE(info, nullptr) << term;
    KeyDecoder d;
    dv::AddTerminfoKeys(d, *info);
    int found = 0;
    for (const Cap& cap : caps) {
      const char* s = tigetstr(const_cast<char*>(cap.name));
      if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
      ++found;
      EXPECT_EQ(Show(Decode(d, s)), Show({cap.key})) << term << " " << cap.name << " = " << Show(s);
    }
    EXPECT_GE(found, 22) << term;  // all of kcuu1..kbs are there
    del_curterm(cur_term);
  }
  close(null);
}

TEST(TerminalKeys, EscAloneAndEscSequencesSplitAcrossReads) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.HasKey());  // could be the start of a sequence
  EXPECT_TRUE(d.Pending());
  d.Flush();
  EXPECT_EQ(d.Next(), Ch(27));

  // A sequence in pieces, with no pause long enough for a flush between.
  for (std::string_view seq : {"\x1b[A", "\x1b[1;5D", "\x1bOP", "\x1b[[B", "\x1b[24~"}) {
    KeyDecoder p;
    for (char c : seq) p.Feed(std::string_view(&c, 1));
    std::vector<Key> keys;
    while (auto k = p.Next()) keys.push_back(*k);
    EXPECT_EQ(keys.size(), 1u) << Show(seq) << " gave " << Show(keys);
    EXPECT_NE(keys.empty() ? Ch(27) : keys[0], Ch(27)) << Show(seq);
  }

  // Esc, the wait over, then a key: two keys.
  d.Feed("\x1b");
  d.Flush();
  d.Feed("x");
  EXPECT_EQ(d.Next(), Ch(27));
  EXPECT_EQ(d.Next(), Ch('x'));

  // A sequence cut off for good is dropped, never a stray Esc; a control
  // key inside it still counts.
  EXPECT_EQ(Show(Decode("\x1b[1;")), Show(std::vector<Key>{}));
  EXPECT_EQ(Show(Decode("\x1b[1\x03")), Show({Ch(3)}));
  EXPECT_EQ(Show(Decode("\x1b[1;3")), Show(std::vector<Key>{}));
}

// Esc with a key at once is that key with Alt held: one extended key, the
// PC's code for it, or one that no routine acts on where the PC has none.
TEST(TerminalKeys, AltKeysAreOneKey) {
  const std::vector<Case> cases = {
      {"\x1bx", {Ext(45)}},   // Alt+X
      {"\x1bX", {Ext(45)}},   // with Shift too
      {"\x1b\r", {Ext(28)}},  // Alt+Enter
      {"\x1bh", {Ext(35)}},   // Alt+H: not Up, whatever the menu reads
      {"\x1bq\x1bp\x1b"
       "a\x1bl\x1bz\x1bm",
       {Ext(16), Ext(25), Ext(30), Ext(38), Ext(44), Ext(50)}},
      {"\x1b"
       "1\x1b"
       "0\x1b-\x1b=\x1b!",
       {Ext(120), Ext(129), Ext(130), Ext(131), Ext(120)}},
      {"\x1b\x7f\x1b\x08\x1b\t", {Ext(14), Ext(14), Ext(165)}},  // Backspace, Tab
      {"\x1b\x1b", {Ext(1)}},                                    // Alt+Esc
      {"\x1b\x1b\x1b\x1b\x1b", {Ext(1), Ext(1), Ch(27)}},
      {"\x1b[", {Ext(26)}},            // Alt+[ alone
      {"\x1bO", {Ext(24)}},            // Alt+O alone
      {"\x1bP", {Ext(25)}},            // Alt+P alone
      {"\x1bPx", {Ext(25), Ch('x')}},  // and not a reply
      {"\x1b;\x1b,\x1b/\x1b`", {Ext(39), Ext(51), Ext(53), Ext(41)}},
      {"\x1b ", {Ch(' ')}},  // the PC types a space
      {"\x1b\x01\x1b\xc3\xa9"
       "a",
       {Ext(255), Ext(255), Ch('a')}},  // Ctrl+Alt+A, Alt+é: no PC code
      // Alt with a cursor or function key: Esc before the sequence, or the
      // xterm modifier (3 Alt, 4 Shift+Alt, 7 Ctrl+Alt, 9 Meta).
      {"\x1b\x1b[A\x1b\x1bOP\x1b\x1b[24~", {Ext(152), Ext(104), Ext(140)}},
      {"\x1b[1;3A\x1b[1;4D\x1b[3;3~\x1b[1;3P\x1b[15;3~", {Ext(152), Ext(155), Ext(163), Ext(104), Ext(108)}},
      {"\x1b[1;7C\x1b[1;9B", {Ext(255), Ext(160)}},
      {"\x1b\x1b[Z\x1b\x1bOp", {Ext(255), Ext(255)}},  // Alt+Shift+Tab, Alt with the keypad
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << Show(c.bytes);
  for (const Case& c : cases)
    for (const Key& k : c.keys) EXPECT_TRUE(dvtest::IsDecodableKey(k)) << Show(c.bytes);

  // Outside UTF-8 each byte is a key of its own: Esc with the last bytes of
  // the Alt table and the first and last past it, through the decoder and
  // through the table's lookup.
  const struct {
    std::uint8_t byte;
    Key key;
  } bound[] = {{0x7E, Ext(41)}, {0x7F, Ext(14)}, {0x80, Ext(255)}, {0xFF, Ext(255)}};
  for (const auto& b : bound) {
    const std::string bytes = {'\x1b', static_cast<char>(b.byte)};
    EXPECT_EQ(Show(Decode(bytes, false)), Show({b.key})) << Show(bytes) << " outside UTF-8";
    EXPECT_EQ(dv::AltKeyOf(b.byte), b.key) << static_cast<int>(b.byte);
  }
}

// The terminal's answers to the host's queries are taken out, never keys,
// in the order they came; keys around them still count. Whether one counts
// is the host's question.
TEST(TerminalKeys, RepliesAreNotKeys) {
  using Kind = dv::TerminalReply::Kind;
  const dv::TerminalReply attributes{Kind::DeviceAttributes};
  struct Case {
    std::string bytes;
    std::vector<dv::TerminalReply> replies;
  };
  const std::string xtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";  // longer than the buffer
  const Case cases[] = {
      {"a\x1bP1$r2 q\x1b\\b", {{Kind::CursorShape, 2}}},
      {"a\x1bP0$r4 q\x1b\\b", {{Kind::CursorShape, 4}}},  // older xterms
      {"a\x1bP1$r q\x1b\\b", {{Kind::CursorShape, 0}}},
      {"a\x1bP0$r\x1b\\b", {{Kind::CursorShape, -1}}},  // not understood
      {"a\x1b[?62;22c"
       "b",
       {attributes}},
      {"a\x1bP1$r6 q\x1b\\\x1b[?1;2c"
       "b",
       {{Kind::CursorShape, 6}, attributes}},
      {"a\x1b[?0u\x1b[?2026;2$y\x1b[?62;c"
       "b",
       {{Kind::KeyboardFlags, 0}, {Kind::Mode, 2, 2026}, attributes}},  // kitty
      {"a\x1b[?2026;0$y\x1b[?1u" + xtermAttributes + "b",
       {{Kind::Mode, 0, 2026}, {Kind::KeyboardFlags, 1}, attributes}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    // Byte by byte: no split point turns a reply into keys.
    for (char ch : c.bytes) d.Feed(std::string_view(&ch, 1));
    std::vector<Key> keys;
    while (auto k = d.Next()) keys.push_back(*k);
    EXPECT_EQ(Show(keys), Show({Ch('a'), Ch('b')})) << Show(c.bytes);
    std::vector<dv::TerminalReply> got;
    while (auto r = d.TakeReply()) got.push_back(*r);
    EXPECT_EQ(got, c.replies) << Show(c.bytes);
  }
  // An answer right behind an Esc, within the escape wait: the Esc was the key.
  for (std::string_view answer : {"\x1b[?62c", "\x1bP1$r2 q\x1b\\"}) {
    KeyDecoder d;
    d.Feed("\x1b");
    d.Feed(answer);
    EXPECT_EQ(d.Next(), Ch(27)) << Show(answer);
    EXPECT_TRUE(d.TakeReply().has_value()) << Show(answer);
  }
}

// While answers are due, the rest of one whose head was dropped (broken off
// by a key, or cut by a pause) is no key when it comes late; keys that come
// whole in between still count. Answers no longer due, the DA answer, or a
// final byte, and every byte is a key again. An Esc that is no terminator
// ends a control string and is read afresh, so is one left at a flush.
TEST(TerminalKeys, TheRestOfACutAnswerIsNoKey) {
  using Kind = dv::TerminalReply::Kind;
  const dv::TerminalReply attributes{Kind::DeviceAttributes};
  enum Then { Nothing, Pause, Deadline };
  struct Piece {
    std::string bytes;
    Then then = Nothing;
  };
  struct Row {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<Key> keys;
    std::vector<dv::TerminalReply> replies = {};
    bool answersDue = true;
  };
  const std::string longString = "\x1bP1$r" + std::string(40, 'x');
  const Row rows[] = {
      {"the attributes broken off by Down, the rest after Down Enter",
       {{"\x1b[?6"}, {"\x1b[B"}, {"\x1b[B\r"}, {"2;22c"}, {"7\r"}},
       {Ext(80), Ext(80), Ch(13), Ch('7'), Ch(13)}},
      {"cut by a pause", {{"\x1b[?6", Pause}, {"\r"}, {"2;2", Pause}, {"2c7"}}, {Ch(13), Ch('7')}},
      {"no answers due: typed as before",
       {{"\x1b[?6", Pause}, {"2;22c7"}},
       {Ch('2'), Ch(';'), Ch('2'), Ch('2'), Ch('c'), Ch('7')},
       {},
       false},
      {"the deadline passed", {{"\x1b[?6", Pause}, {"", Deadline}, {"2c"}}, {Ch('2'), Ch('c')}},
      {"one final byte only", {{"\x1b[?6", Pause}, {"2cc"}}, {Ch('c')}},
      {"the attributes answer ends it", {{"\x1b[?0", Pause}, {"\x1b[?62c12"}}, {Ch('1'), Ch('2')}, {attributes}},
      {"a head with >, broken off by Enter", {{"\x1b[>0;1\r"}, {"0c"}}, {Ch(13)}},
      {"a control string cut by a pause, Up in between",
       {{"\x1bP1$r2", Pause}, {"\x1b[A"}, {" q\x1b\\x"}},
       {Ext(72), Ch('x')}},
      {"a control string broken off by Up", {{"\x1bP1$r2\x1b[A q\x1b\\x"}}, {Ext(72), Ch('x')}},
      {"a control key in a control string's rest", {{"\x1bP1$", Pause}, {"\r"}, {"r2 q\x1b\\"}}, {Ch(13)}},
      {"Backspace and a typed \u00e9 in a control string's rest",
       {{"\x1bP1$", Pause}, {"\x7f\xc3\xa9"}, {"r2 q\x1b\\"}},
       {Ch(8), Ch(0x82)}},
      {"no terminator, then the attributes, then Esc",
       {{"\x1bP1$r2 q\x1b[?62;22c\x1b", Pause}},
       {Ch(27)},
       {attributes}},
      {"no terminator, no answers due", {{"\x1bP1$r2 q\x1b[?62;22c\x1b", Pause}}, {Ch(27)}, {attributes}, false},
      {"an Esc that is no terminator starts a key", {{"\x1bP1$r2 q\x1bx"}}, {Ext(45)}},
      {"a short string cut with an Esc last", {{"\x1bP1$r2 q\x1b", Pause}}, {Ch(27)}},
      {"a long string cut with an Esc last", {{longString + "\x1b", Pause}}, {Ch(27)}},
      {"a long string cut with an Esc last, no answers due", {{longString + "\x1b", Pause}}, {Ch(27)}, {}, false},
  };
  for (const Row& row : rows) {
    KeyDecoder d;
    d.ExpectAnswers(row.answersDue);
    std::vector<Key> keys;
    for (const Piece& piece : row.pieces) {
      for (char ch : piece.bytes) d.Feed(std::string_view(&ch, 1));
      if (piece.then == Pause) d.Flush();
      if (piece.then == Deadline) d.ExpectAnswers(false);
      EXPECT_LE(d.HeldBytes(), 32u) << row.name;
      while (auto k = d.Next()) keys.push_back(*k);
    }
    d.Flush();
    while (auto k = d.Next()) keys.push_back(*k);
    EXPECT_EQ(Show(keys), Show(row.keys)) << row.name;
    std::vector<dv::TerminalReply> replies;
    while (auto r = d.TakeReply()) replies.push_back(*r);
    EXPECT_EQ(replies, row.replies) << row.name;
  }
}

// A sequence longer than the decoder holds is dropped to its end, however
// long, whether it comes in one piece or byte by byte; nothing of it is typed.
// The longest it holds, 32 bytes, is still a key (Ctrl+Left padded with zeros).
TEST(TerminalKeys, LongSequencesAreDroppedWhole) {
  const std::string longCsi = "\x1b[" + std::string(76, '1') + ";2H";  // 80 bytes
  std::string longDcs = "\x1bP1$r";
  longDcs += std::string(73, 'x') + "\x1b\\";
  const struct {
    std::string seq;
    std::vector<Key> keys;
  } cases[] = {
      {longCsi, {Ch('a'), Ch('b')}},
      {longDcs, {Ch('a'), Ch('b')}},
      {"\x1b[?" + std::string(100, '5') + "u", {Ch('a'), Ch('b')}},
      {"\x1b[1;" + std::string(26, '0') + "5D", {Ch('a'), Ext(115), Ch('b')}},  // 32 bytes
      {"\x1b[1;" + std::string(27, '0') + "5D", {Ch('a'), Ch('b')}},            // 33 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Decode("a" + c.seq + "b")), Show(c.keys)) << Show(c.seq);
    KeyDecoder d;
    for (char ch : "a" + c.seq + "b") {
      d.Feed(std::string_view(&ch, 1));
      EXPECT_LE(d.HeldBytes(), 32u);
    }
    std::vector<Key> keys;
    while (auto k = d.Next()) keys.push_back(*k);
    EXPECT_EQ(Show(keys), Show(c.keys)) << "byte by byte: " << Show(c.seq);
  }
  // Cut off for good: what came later is read afresh.
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(40, '1'));
  EXPECT_TRUE(d.Pending());
  d.Flush();
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(Show(Decode(d, "x")), Show({Ch('x')}));
}

// With the kitty keyboard protocol on ("disambiguate escape codes"): every
// key of the menu and the line editor in the protocol's forms, with and
// without modifiers, gives the PC key its legacy bytes give. Releases,
// repeats, lock and modifier keys alone are no keys; a combination the PC
// has no code for is the bell's key; broken forms give nothing stray.
TEST(TerminalKeys, KittyKeyboardProtocolForms) {
  const std::vector<Case> cases = {
      // The menu: Up, Down, Enter, Esc; Enter, Tab and Backspace stay bytes.
      {"\x1b[A\x1b[B\r\x1b[27u", {Ext(72), Ext(80), Ch(13), Ch(27)}},
      {"\t\x7f\x1b[9;2u", {Ch(9), Ch(8), Ext(15)}},
      // The line editor's keys.
      {"\x1b[D\x1b[C\x1b[H\x1b[F\x1b[2~\x1b[3~", {Ext(75), Ext(77), Ext(71), Ext(79), Ext(82), Ext(83)}},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5F", {Ext(115), Ext(116), Ext(117)}},
      {"\x1b[P\x1b[1;2P\x1b[13~\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {Ext(59), Ext(84), Ext(61), Ext(63), Ext(68), Ext(133), Ext(134)}},
      {"\x1b[98;5u\x1b[99;5u\x1b[101;5u\x1b[102;5u\x1b[104;5u\x1b[105;5u\x1b[106;5u",
       {Ch(2), Ch(3), Ch(5), Ch(6), Ch(8), Ch(9), Ch(10)}},
      {"\x1b[107;5u\x1b[109;5u\x1b[110;5u\x1b[114;5u\x1b[116;5u\x1b[117;5u",
       {Ch(11), Ch(13), Ch(14), Ch(18), Ch(20), Ch(21)}},
      {"\x1b[92;5u\x1b[93;5u\x1b[97;5u\x1b[122;6u\x1b[50;5u", {Ch(28), Ch(29), Ch(1), Ch(26), Ext(3)}},
      // Alt: Alt+X, with Shift, Esc, Enter, Backspace; Meta counts as Alt.
      {"\x1b[120;3u\x1b[120;4u\x1b[27;3u\x1b[13;3u\x1b[127;3u\x1b[120;33u",
       {Ext(45), Ext(45), Ext(1), Ext(28), Ext(14), Ext(45)}},
      {"\x1b[1;3A\x1b[3;3~\x1b[1;3P", {Ext(152), Ext(163), Ext(104)}},
      // Shift types the shifted character; Ctrl+Enter is Ctrl+J; Ctrl+Backspace 127.
      {"\x1b[97;2u\x1b[49;2u\x1b[13;5u\x1b[127;5u", {Ch('A'), Ch('!'), Ch(10), Ch(127)}},
      // Caps Lock and Num Lock held change nothing.
      {"\x1b[99;69u\x1b[120;131u\x1b[1;133D", {Ch(3), Ext(45), Ext(115)}},
      // Press given explicitly; repeats and releases are no keys.
      {"\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u\x1b[1;5:3D\x1b[3;1:3~x", {Ch('a'), Ch('x')}},
      // Keys alone that are no keys: lock and modifier keys, Keypad 5.
      {"\x1b[57358u\x1b[57360u\x1b[57441;2u\x1b[57448;5u\x1b[57427ux", {Ch('x')}},
      // The keypad types its characters and moves like the cursor keys.
      {"\x1b[57399u\x1b[57408u\x1b[57414u\x1b[57413u\x1b[57417u\x1b[57426u",
       {Ch('0'), Ch('9'), Ch(13), Ch('+'), Ext(75), Ext(83)}},
      // Characters beyond ASCII: é, € and ж (no PC glyph: the bell), Alt+é.
      {"\x1b[233u\x1b[8364u\x1b[1078u\x1b[233;3u", {Ch(130), Ext(255), Ext(255), Ext(255)}},
      // No PC code: F13, Super, Hyper, Ctrl+Alt, Ctrl+Tab, a bare code.
      {"\x1b[57376u\x1b[97;9u\x1b[1;9A\x1b[97;17u\x1b[97;7u\x1b[9;5u\x1b[;5u",
       {Ext(255), Ext(255), Ext(255), Ext(255), Ext(255), Ext(255), Ext(255)}},
      // Broken forms: unknown finals and numbers, intermediates, cut off.
      {"\x1b[99~\x1b[5 u\x1b[27;5:3:9ux\x1b[99;5", {Ch('x')}},
      // The legacy forms still read (keys before the push).
      {"\x1bx\x1b[1;3A\x1b[Z", {Ext(45), Ext(152), Ext(15)}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.SetKittyKeys(true);
    std::vector<Key> keys = Decode(d, c.bytes);
    EXPECT_EQ(Show(keys), Show(c.keys)) << Show(c.bytes);
    for (const Key& k : keys) EXPECT_TRUE(dvtest::IsDecodableKey(k)) << Show(c.bytes);
  }
  // Without the protocol its forms are unknown sequences, as before.
  EXPECT_EQ(Show(Decode("\x1b[27u\x1b[120;3u\x1b[99;5ux")), Show({Ch('x')}));
}

TEST(TerminalKeys, TypedTextBackToCodePage437) {
  EXPECT_EQ(Show(Decode("\xc3\xa9\xc3\x87\xe2\x96\x91\xc2\xa3\xc3\x9f")),
            Show({Ch(130), Ch(128), Ch(176), Ch(156), Ch(225)}));  // é Ç ░ £ ß
  // No PC code: the key the editor rings the bell for.
  EXPECT_EQ(Show(Decode("\xe2\x82\xac\xd0\xb6\xd0\x96\xf0\x9f\x98\x80"
                        "a")),
            Show({Ext(255), Ext(255), Ext(255), Ext(255), Ch('a')}));  // € ж Ж and an emoji
  EXPECT_EQ(Show(Decode("\xc3(\xff\xc0\xaf"
                        "b")),
            Show({Ch('('), Ch('b')}));                                                 // broken UTF-8 is dropped
  EXPECT_EQ(Show(Decode("\xe9\xa3\xa4", false)), Show({Ch(130), Ch(156), Ext(255)}));  // Latin-1 terminal: é £ ¤

  KeyDecoder d;  // a character split across reads
  d.Feed("\xe2\x96");
  EXPECT_FALSE(d.HasKey());
  d.Feed("\x92");
  EXPECT_EQ(d.Next(), Ch(177));
}

TEST(TerminalKeys, PasteIsManyKeysTypedAhead) {
  std::string paste;
  for (int i = 0; i < 500; ++i) paste += "12345\x1b[C";
  KeyDecoder d;
  d.Feed(paste);
  int count = 0;
  while (d.Next()) ++count;
  EXPECT_EQ(count, 3000);
  EXPECT_FALSE(d.Pending());
}

TEST(TerminalKeys, ExactSequencesWinOverTheGenericReading) {
  KeyDecoder d;
  d.AddSequence("\x1b[25~", Ext(84));  // a terminal whose Shift+F1 is F13
  d.AddSequence("\x1b?x", Ext(83));
  d.Feed("\x1b[25~\x1b?x\x1b[A");
  EXPECT_EQ(d.Next(), Ext(84));
  EXPECT_EQ(d.Next(), Ext(83));
  EXPECT_EQ(d.Next(), Ext(72));
  d.Feed("\x1b?");
  EXPECT_FALSE(d.HasKey());  // the start of "\E?x"
  d.Flush();
  EXPECT_EQ(d.Next(), Ext(53));  // it was Alt+?
}

TEST(TerminalKeys, OnlyValidKeysAreReported) {
  EXPECT_TRUE(dvtest::IsDecodableKey(Ch(1)));
  EXPECT_TRUE(dvtest::IsDecodableKey(Ext(72)));
  EXPECT_TRUE(dvtest::IsDecodableKey(Ext(134)));
  EXPECT_FALSE(dvtest::IsDecodableKey(Ext(0)));
  EXPECT_FALSE(dvtest::IsDecodableKey(Key{'a', 30}));
  EXPECT_FALSE(dvtest::IsDecodableKey(Ext(200)));
}

}  // namespace
