#include "platform/web/BrowserKeys.h"

#include <array>

#include "console/Cp437.h"
#include "console/KeyForms.h"
#include "console/ScanCodes.h"
#include "text/Utf8.h"

namespace dv::web {

namespace {

constexpr Key X(std::uint8_t code) { return Key{0, code}; }

// The keys whose codes do not follow from a character, by name: the
// console's table gives their forms. "Clear" is keypad 5 without Num Lock.
struct NamedKey {
  std::string_view name;  // KeyboardEvent.key
  int base;
};

// clang-format off
constexpr std::array<NamedKey, 17> kNamedKeys{{
  {"Home", pckey::Home},       {"ArrowUp", pckey::Up},       {"PageUp", pckey::PgUp},
  {"ArrowLeft", pckey::Left},  {"Clear", pckey::Center},     {"ArrowRight", pckey::Right},
  {"End", pckey::End},         {"ArrowDown", pckey::Down},   {"PageDown", pckey::PgDn},
  {"Insert", pckey::Ins},      {"Delete", pckey::Del},       {"F11", pckey::F1 + 10},
  {"F12", pckey::F12},         {"Escape", pckey::Escape},    {"Backspace", pckey::Backspace},
  {"Tab", pckey::Tab},         {"Enter", pckey::Enter},
}};
// clang-format on

// clang-format off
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

int NamedBase(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return k.base;
  return -1;
}

std::uint8_t PhysicalScan(std::string_view code) {
  for (const PhysicalKey& k : kPhysicalKeys)
    if (k.code == code) return k.scan;
  return 0;
}

// The one character `key` holds, if it holds exactly one (UTF-8).
std::optional<char32_t> OneCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const utf8::Step step = utf8::Decode(key);
  if (step.kind != utf8::Step::Kind::Char || step.length != key.size()) return std::nullopt;
  return step.c;
}

// F1 to F10; F11 and F12 are named keys.
int FunctionBase(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return -1;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10 || (name.size() == 3 && name[1] == '0')) return -1;
  return pckey::F1 + n - 1;
}

}  // namespace

std::optional<Key> KeyFromBrowser(const BrowserKey& e) {
  if (e.meta) return std::nullopt;
  if (e.key == "Cancel" || (e.ctrl && e.code == "Pause")) return Key{0, 0};
  const std::uint8_t keyScan = PhysicalScan(e.code);
  const auto c = OneCharacter(e.key);

  // AltGr on Windows arrives as Ctrl and Alt together; what it gives is text.
  if (e.ctrl && e.alt && c && *c >= 0x20) return TypedKey(*c, keyScan);
  int base = NamedBase(e.key);
  if (base < 0) base = FunctionBase(e.key);
  if (base >= 0) {
    Key k = pckey::FormOf(base, e.shift, e.ctrl, e.alt);
    if (k == Key{}) return std::nullopt;
    return k;
  }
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
  if (*c < 0x20 || *c == 0x7F) return std::nullopt;  // no character a key types
  return TypedKey(*c, keyScan);
}

bool LeftToBrowser(const BrowserKey& e) {
  const bool v = e.key == "v" || e.key == "V" || e.code == "KeyV";
  return (e.ctrl && !e.alt && v) || (e.shift && !e.ctrl && !e.alt && e.key == "Insert");
}

}  // namespace dv::web
