#include "platform/web/BrowserKeys.h"

#include <array>

#include "console/Cp437.h"
#include "console/ScanCodes.h"

namespace dv::web {

namespace {

// One key's four forms; ch 0 makes it an extended key with that scan code.
struct Forms {
  Key plain, shift, ctrl, alt;
};

constexpr Key X(std::uint8_t code) { return Key{0, code}; }

struct NamedKey {
  std::string_view name;  // KeyboardEvent.key
  Forms forms;
};

// The keys whose codes do not follow from a character. "Clear" is keypad 5
// without Num Lock.
// clang-format off
constexpr std::array<NamedKey, 17> kNamedKeys{{
  //  key             plain                     shift                    ctrl                        alt
  {"Home",       {X(scan::kHome),  X(scan::kHome),  X(scan::kCtrlHome),  X(scan::kAltHome)}},
  {"ArrowUp",    {X(scan::kUp),    X(scan::kUp),    X(scan::kCtrlUp),    X(scan::kAltUp)}},
  {"PageUp",     {X(scan::kPgUp),  X(scan::kPgUp),  X(scan::kCtrlPgUp),  X(scan::kAltPgUp)}},
  {"ArrowLeft",  {X(scan::kLeft),  X(scan::kLeft),  X(scan::kCtrlLeft),  X(scan::kAltLeft)}},
  {"Clear",      {X(scan::kCenter), X(scan::kCenter), X(scan::kCtrlCenter), Key{}}},
  {"ArrowRight", {X(scan::kRight), X(scan::kRight), X(scan::kCtrlRight), X(scan::kAltRight)}},
  {"End",        {X(scan::kEnd),   X(scan::kEnd),   X(scan::kCtrlEnd),   X(scan::kAltEnd)}},
  {"ArrowDown",  {X(scan::kDown),  X(scan::kDown),  X(scan::kCtrlDown),  X(scan::kAltDown)}},
  {"PageDown",   {X(scan::kPgDn),  X(scan::kPgDn),  X(scan::kCtrlPgDn),  X(scan::kAltPgDn)}},
  {"Insert",     {X(scan::kIns),   X(scan::kIns),   X(scan::kCtrlIns),   X(scan::kAltIns)}},
  {"Delete",     {X(scan::kDel),   X(scan::kDel),   X(scan::kCtrlDel),   X(scan::kAltDel)}},
  {"F11",        {X(scan::kF11),   X(scan::kShiftF11), X(scan::kCtrlF11), X(scan::kAltF11)}},
  {"F12",        {X(scan::kF12),   X(scan::kShiftF12), X(scan::kCtrlF12), X(scan::kAltF12)}},
  {"Escape",     {Key{27, scan::kEsc},   Key{27, scan::kEsc},       Key{27, scan::kEsc},      X(scan::kEsc)}},
  {"Backspace",  {Key{8, scan::kBackspace}, Key{8, scan::kBackspace}, Key{127, scan::kBackspace}, X(scan::kBackspace)}},
  {"Tab",        {Key{9, scan::kTab},    X(scan::kShiftTab),        X(scan::kCtrlTab),        X(scan::kAltTab)}},
  {"Enter",      {Key{13, scan::kEnter}, Key{13, scan::kEnter},     Key{10, scan::kEnter},    X(scan::kEnter)}},
}};

// The physical keys of the typing block and their make codes, which the
// BIOS puts beside a character and gives alone with Alt.
struct PhysicalKey {
  std::string_view code;  // KeyboardEvent.code
  std::uint8_t scan;
};
constexpr std::array<PhysicalKey, 48> kPhysicalKeys{{
  {"Digit1", 2}, {"Digit2", 3}, {"Digit3", 4}, {"Digit4", 5}, {"Digit5", 6}, {"Digit6", 7}, {"Digit7", 8},
  {"Digit8", 9}, {"Digit9", 10}, {"Digit0", 11}, {"Minus", 12}, {"Equal", 13},
  {"KeyQ", 16}, {"KeyW", 17}, {"KeyE", 18}, {"KeyR", 19}, {"KeyT", 20}, {"KeyY", 21}, {"KeyU", 22}, {"KeyI", 23},
  {"KeyO", 24}, {"KeyP", 25}, {"BracketLeft", 26}, {"BracketRight", 27},
  {"KeyA", 30}, {"KeyS", 31}, {"KeyD", 32}, {"KeyF", 33}, {"KeyG", 34}, {"KeyH", 35}, {"KeyJ", 36}, {"KeyK", 37},
  {"KeyL", 38}, {"Semicolon", 39}, {"Quote", 40}, {"Backquote", 41}, {"Backslash", 43},
  {"KeyZ", 44}, {"KeyX", 45}, {"KeyC", 46}, {"KeyV", 47}, {"KeyB", 48}, {"KeyN", 49}, {"KeyM", 50},
  {"Comma", 51}, {"Period", 52}, {"Slash", 53}, {"Space", 57},
}};
// clang-format on

const Forms* NamedForms(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return &k.forms;
  return nullptr;
}

std::uint8_t PhysicalScan(std::string_view code) {
  for (const PhysicalKey& k : kPhysicalKeys)
    if (k.code == code) return k.scan;
  return 0;
}

// The one character `key` holds, if it holds exactly one (UTF-8).
std::optional<char32_t> OneCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  auto b = static_cast<unsigned char>(key[0]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || key.size() != n) return std::nullopt;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    auto t = static_cast<unsigned char>(key[i]);
    if ((t >> 6) != 2) return std::nullopt;
    c = (c << 6) | (t & 0x3F);
  }
  return c;
}

std::optional<std::uint8_t> CodeOf(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0x00A0) return 255;
  for (std::size_t code = 0x80; code < 0xFF; ++code)
    if (kCp437[code] == c) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

std::optional<Key> FunctionKey(std::string_view name, const BrowserKey& e) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10 || (name.size() == 3 && name[1] == '0')) return std::nullopt;
  const std::uint8_t first = e.alt ? scan::kAltF1 : e.ctrl ? scan::kCtrlF1 : e.shift ? scan::kShiftF1 : scan::kF1;
  return X(static_cast<std::uint8_t>(first + n - 1));
}

}  // namespace

std::optional<Key> KeyFromBrowser(const BrowserKey& e) {
  if (e.meta) return std::nullopt;
  if (e.key == "Cancel" || (e.ctrl && e.code == "Pause")) return Key{0, 0};
  const std::uint8_t keyScan = PhysicalScan(e.code);
  const auto c = OneCharacter(e.key);

  // AltGr on Windows arrives as Ctrl and Alt together; what it gives is text.
  if (e.ctrl && e.alt && c && *c >= 0x20) {
    if (auto code = CodeOf(*c)) return Key{*code, keyScan};
    return std::nullopt;
  }
  if (const Forms* f = NamedForms(e.key)) {
    Key k = e.alt ? f->alt : e.ctrl ? f->ctrl : e.shift ? f->shift : f->plain;
    if (k == Key{}) return std::nullopt;
    return k;
  }
  if (auto k = FunctionKey(e.key, e)) return k;
  if (!c) return std::nullopt;  // "Shift", "Dead", "Process", "Unidentified"...

  if (e.alt) {
    if (e.code.starts_with("Digit") && keyScan >= 2 && keyScan <= 11)
      return X(static_cast<std::uint8_t>(scan::kAlt1 + (keyScan - 2)));  // Digit1..Digit0 are 2..11
    if (e.code == "Minus") return X(scan::kAltMinus);
    if (e.code == "Equal") return X(scan::kAltEquals);
    if (keyScan != 0 && e.code != "Space") return X(keyScan);
    return std::nullopt;
  }
  if (e.ctrl) {
    const char32_t letter = (*c >= 'a' && *c <= 'z') ? *c - 'a' + 'A' : *c;
    if (letter >= 'A' && letter <= 'Z') return Key{static_cast<std::uint8_t>(letter - 'A' + 1), keyScan};
    if (e.code == "Digit2") return X(scan::kCtrlAt);
    if (e.code == "Digit6") return Key{30, keyScan};
    if (e.code == "Minus") return Key{31, keyScan};
    if (*c == '[') return Key{27, keyScan};
    if (*c == '\\') return Key{28, keyScan};
    if (*c == ']') return Key{29, keyScan};
    if (*c == ' ') return Key{' ', keyScan};
    return std::nullopt;
  }
  if (auto code = CodeOf(*c)) return Key{*code, keyScan};
  return std::nullopt;
}

bool LeftToBrowser(const BrowserKey& e) {
  const bool v = e.key == "v" || e.key == "V" || e.code == "KeyV";
  return (e.ctrl && !e.alt && v) || (e.shift && !e.ctrl && !e.alt && e.key == "Insert");
}

}  // namespace dv::web
