#include "platform/terminal/keys/AltKeys.h"

#include <array>
#include <string_view>

#include "console/ScanCodes.h"

namespace dv {

namespace {

// Alt with each ASCII character: the scan code of the key that types it on
// a US keyboard, Shift or not; 0 where the PC has no Alt code.
constexpr std::array<std::uint8_t, 128> kAltScans = [] {
  std::array<std::uint8_t, 128> t{};
  auto row = [&t](std::string_view keys, std::uint8_t first) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto c = static_cast<std::size_t>(keys[i]);
      t[c] = static_cast<std::uint8_t>(first + i);
      if (c >= 'a' && c <= 'z') t[c - 'a' + 'A'] = t[c];
    }
  };
  row("qwertyuiop", scan::kAltQ);
  row("asdfghjkl", scan::kAltA);
  row("zxcvbnm", scan::kAltZ);
  row("1234567890", scan::kAlt1);
  row("!@#$%^&*()", scan::kAlt1);
  row("-=", scan::kAltMinus);
  row("_+", scan::kAltMinus);
  row("[]", scan::kAltOpenBracket);
  row("{}", scan::kAltOpenBracket);
  row(";'`", scan::kAltSemicolon);
  row(":\"~", scan::kAltSemicolon);
  row("\\", scan::kAltBackslash);
  row("|", scan::kAltBackslash);
  row(",./", scan::kAltComma);
  row("<>?", scan::kAltComma);
  t['\x1b'] = scan::kAltEsc;
  t['\r'] = scan::kAltEnter;
  t['\x08'] = t['\x7f'] = scan::kAltBackspace;
  t['\t'] = scan::kAltTab;
  return t;
}();

}  // namespace

Key AltKeyOf(std::uint8_t byte) {
  if (byte == ' ') return Key{' ', 0};  // the PC types a space
  std::uint8_t code = byte < kAltScans.size() ? kAltScans[byte] : 0;
  return Key{0, code != 0 ? code : scan::kNoPcKey};
}

bool IsAltScan(std::uint8_t code) {
  if (code == scan::kNoPcKey) return true;
  for (std::uint8_t c : kAltScans)
    if (c != 0 && c == code) return true;
  return false;
}

}  // namespace dv
