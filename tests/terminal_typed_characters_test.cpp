// A character typed gives the same key on every host: the terminal's text,
// its kitty keyboard protocol form, the Windows console's key event and the
// browser's key event all go through the console's one code page 437 map.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/ScanCodes.h"
#include "platform/terminal/keys/KeyDecoder.h"
#include "platform/web/BrowserKeys.h"
#include "platform/win32/KeyEvents.h"
#include "support/TestSupport.h"

namespace {

using dv::Key;

// Runs one character's bytes through a fresh decoder, so no state carries over between cases. No
// key comes back as nullopt; a second key is recorded as a failure, yet the first is still
// returned for comparison.
std::optional<Key> FromTerminal(std::string_view bytes, bool kitty) {
  dv::KeyDecoder d;
  d.SetKittyKeys(kitty);
  d.Feed(bytes);
  d.Flush();
  std::optional<Key> key = d.Next();
  if (d.Next()) ADD_FAILURE() << "more than one key";
  return key;
}

// Comparing as text makes a mismatch print both fields: é reads "(130,0)", and an absent key
// "none".
std::string Show(const std::optional<Key>& k) {
  return k ? "(" + std::to_string(k->ch) + "," + std::to_string(k->scan) + ")" : "none";
}

TEST(TypedCharacters, EveryHostGivesTheSameKey) {
  const Key bell{0, dv::scan::kNoPcKey};
  struct Case {
    const char* what;
    char32_t c;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"ASCII", U'a', Key{'a', 0}},
      {"a letter of the code page", U'\u00e9', Key{130, 0}},
      {"a line-drawing glyph", U'\u2591', Key{176, 0}},
      {"a box-drawing glyph", U'\u2550', Key{205, 0}},
      // Three-byte forms lead with 0xE0-0xEF: all four low bits of the lead
      // count, or these would read as U+2550 and U+00E9 and type them.
      {"a lead of 0xEA: no box glyph", U'\ua550', bell},
      {"a lead of 0xE8: no letter", U'\u80e9', bell},
      {"a lead of 0xEF, the last of them", U'\uff21', bell},
      {"the no-break space", U'\u00a0', Key{255, 0}},
      {"beyond the code page: the bell's key", U'\u20ac', bell},
      {"a control code's glyph is shown, not typed", U'\u263a', bell},
      {"a C1 control is no key", U'\u0085', std::nullopt},
      {"beyond the basic plane", U'\U0001f600', bell},
  };
  for (const Case& c : cases) {
    const std::string text = dvtest::Utf8(c.c);
    EXPECT_EQ(Show(FromTerminal(text, false)), Show(c.key)) << c.what << ": terminal text";
    const std::string kitty = "\x1b[" + std::to_string(static_cast<unsigned>(c.c)) + "u";
    EXPECT_EQ(Show(FromTerminal(kitty, true)), Show(c.key)) << c.what << ": kitty protocol";
    EXPECT_EQ(Show(dv::web::KeyFromBrowser(dv::web::BrowserKey{text, ""})), Show(c.key)) << c.what << ": browser";
    if (c.c < 0x10000) {
      dv::win32::KeyEvent e{true, 0, 0, static_cast<char16_t>(c.c), 0};
      EXPECT_EQ(Show(dv::win32::KeyFromEvent(e)), Show(c.key)) << c.what << ": Windows console";
    }
  }
}

}  // namespace
