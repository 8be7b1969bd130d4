// The console's scan codes held against the PC BIOS keyboard codes (the
// code INT 16h gives in AH), written out here key by key rather than taken
// from the program's own table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ScanCodes.h"

namespace {

namespace scan = dv::scan;

enum Form { kPlain, kShift, kCtrl, kAlt };
const char* const kFormNames[] = {"", "Shift+", "Ctrl+", "Alt+"};

// Every key that gives an extended code, and the keys with a character
// that give one with some modifier: the code in AH for the key plain, with
// Shift, with Ctrl and with Alt; 0 where that form gives none.
struct BiosKey {
  const char* name;
  int codes[4];
};
constexpr BiosKey kBios[] = {
    {"F1", {0x3B, 0x54, 0x5E, 0x68}},        {"F2", {0x3C, 0x55, 0x5F, 0x69}},   {"F3", {0x3D, 0x56, 0x60, 0x6A}},
    {"F4", {0x3E, 0x57, 0x61, 0x6B}},        {"F5", {0x3F, 0x58, 0x62, 0x6C}},   {"F6", {0x40, 0x59, 0x63, 0x6D}},
    {"F7", {0x41, 0x5A, 0x64, 0x6E}},        {"F8", {0x42, 0x5B, 0x65, 0x6F}},   {"F9", {0x43, 0x5C, 0x66, 0x70}},
    {"F10", {0x44, 0x5D, 0x67, 0x71}},       {"F11", {0x85, 0x87, 0x89, 0x8B}},  {"F12", {0x86, 0x88, 0x8A, 0x8C}},
    {"Home", {0x47, 0x47, 0x77, 0x97}},      {"Up", {0x48, 0x48, 0x8D, 0x98}},   {"PgUp", {0x49, 0x49, 0x84, 0x99}},
    {"Left", {0x4B, 0x4B, 0x73, 0x9B}},      {"Center", {0x4C, 0x4C, 0x8F, 0}},  {"Right", {0x4D, 0x4D, 0x74, 0x9D}},
    {"End", {0x4F, 0x4F, 0x75, 0x9F}},       {"Down", {0x50, 0x50, 0x91, 0xA0}}, {"PgDn", {0x51, 0x51, 0x76, 0xA1}},
    {"Ins", {0x52, 0x52, 0x92, 0xA2}},       {"Del", {0x53, 0x53, 0x93, 0xA3}},  {"Esc", {0x01, 0x01, 0x01, 0x01}},
    {"Backspace", {0x0E, 0x0E, 0x0E, 0x0E}}, {"Tab", {0x0F, 0x0F, 0x94, 0xA5}},  {"Enter", {0x1C, 0x1C, 0x1C, 0x1C}},
    {"2", {0x03, 0x03, 0x03, 0x79}},  // Ctrl+2 is Ctrl+@, the NUL character
};

// Alt with a typing key: that key's own code.
struct BiosTypingKey {
  char key;
  int code;
};
constexpr BiosTypingKey kTyping[] = {
    {'q', 0x10}, {'w', 0x11},  {'e', 0x12}, {'r', 0x13},  {'t', 0x14}, {'y', 0x15}, {'u', 0x16},
    {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A},  {']', 0x1B}, {'a', 0x1E}, {'s', 0x1F},
    {'d', 0x20}, {'f', 0x21},  {'g', 0x22}, {'h', 0x23},  {'j', 0x24}, {'k', 0x25}, {'l', 0x26},
    {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E},
    {'v', 0x2F}, {'b', 0x30},  {'n', 0x31}, {'m', 0x32},  {',', 0x33}, {'.', 0x34}, {'/', 0x35},
};
// Alt with the top row's digits and - = gives codes of their own.
constexpr BiosTypingKey kAltTopRow[] = {{'1', 0x78}, {'2', 0x79}, {'3', 0x7A}, {'4', 0x7B}, {'5', 0x7C}, {'6', 0x7D},
                                        {'7', 0x7E}, {'8', 0x7F}, {'9', 0x80}, {'0', 0x81}, {'-', 0x82}, {'=', 0x83}};

int Bios(std::string_view key, Form form) {
  for (const BiosKey& k : kBios)
    if (key == k.name) return k.codes[form];
  ADD_FAILURE() << "no key " << key;
  return -1;
}

int BiosTyping(const BiosTypingKey* table, std::size_t n, char key) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].key == key) return table[i].code;
  ADD_FAILURE() << "no typing key " << key;
  return -1;
}

TEST(ScanCodes, EveryConstantIsThePcBiosCode) {
  struct Named {
    std::uint8_t constant;
    const char* key;
    Form form;
  };
  const Named named[] = {
      {scan::kHome, "Home", kPlain},
      {scan::kUp, "Up", kPlain},
      {scan::kPgUp, "PgUp", kPlain},
      {scan::kLeft, "Left", kPlain},
      {scan::kRight, "Right", kPlain},
      {scan::kEnd, "End", kPlain},
      {scan::kDown, "Down", kPlain},
      {scan::kPgDn, "PgDn", kPlain},
      {scan::kIns, "Ins", kPlain},
      {scan::kDel, "Del", kPlain},
      {scan::kF11, "F11", kPlain},
      {scan::kF12, "F12", kPlain},
      {scan::kShiftF11, "F11", kShift},
      {scan::kShiftF12, "F12", kShift},
      {scan::kCtrlF11, "F11", kCtrl},
      {scan::kCtrlF12, "F12", kCtrl},
      {scan::kAltF11, "F11", kAlt},
      {scan::kAltF12, "F12", kAlt},
      {scan::kCtrlLeft, "Left", kCtrl},
      {scan::kCtrlRight, "Right", kCtrl},
      {scan::kCtrlEnd, "End", kCtrl},
      {scan::kCtrlPgDn, "PgDn", kCtrl},
      {scan::kCtrlHome, "Home", kCtrl},
      {scan::kCtrlPgUp, "PgUp", kCtrl},
      {scan::kCtrlUp, "Up", kCtrl},
      {scan::kCtrlDown, "Down", kCtrl},
      {scan::kCtrlIns, "Ins", kCtrl},
      {scan::kCtrlDel, "Del", kCtrl},
      {scan::kAltHome, "Home", kAlt},
      {scan::kAltUp, "Up", kAlt},
      {scan::kAltPgUp, "PgUp", kAlt},
      {scan::kAltLeft, "Left", kAlt},
      {scan::kAltRight, "Right", kAlt},
      {scan::kAltEnd, "End", kAlt},
      {scan::kAltDown, "Down", kAlt},
      {scan::kAltPgDn, "PgDn", kAlt},
      {scan::kAltIns, "Ins", kAlt},
      {scan::kAltDel, "Del", kAlt},
      {scan::kCenter, "Center", kPlain},
      {scan::kCtrlCenter, "Center", kCtrl},
      {scan::kShiftTab, "Tab", kShift},
      {scan::kCtrlTab, "Tab", kCtrl},
      {scan::kAltTab, "Tab", kAlt},
      {scan::kCtrlAt, "2", kCtrl},
      {scan::kEsc, "Esc", kPlain},
      {scan::kAltEsc, "Esc", kAlt},
      {scan::kBackspace, "Backspace", kPlain},
      {scan::kAltBackspace, "Backspace", kAlt},
      {scan::kTab, "Tab", kPlain},
      {scan::kEnter, "Enter", kPlain},
      {scan::kAltEnter, "Enter", kAlt},
  };
  for (const Named& n : named) EXPECT_EQ(n.constant, Bios(n.key, n.form)) << kFormNames[n.form] << n.key;

  // F1 to F10 in each form, as the routines count them from F1.
  const std::uint8_t firsts[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
  for (int form = kPlain; form <= kAlt; ++form)
    for (int i = 0; i < 10; ++i) {
      const std::string key = "F" + std::to_string(i + 1);
      EXPECT_EQ(firsts[form] + i, Bios(key, static_cast<Form>(form))) << kFormNames[form] << key;
    }

  // Alt with a typing key, and the typing rows as the routines count them.
  const struct {
    std::uint8_t constant;
    char key;
  } alt[] = {{scan::kAltOpenBracket, '['}, {scan::kAltCloseBracket, ']'}, {scan::kAltSemicolon, ';'},
             {scan::kAltQuote, '\''},      {scan::kAltBackquote, '`'},    {scan::kAltBackslash, '\\'},
             {scan::kAltComma, ','},       {scan::kAltPeriod, '.'},       {scan::kAltSlash, '/'}};
  for (const auto& a : alt) EXPECT_EQ(a.constant, BiosTyping(kTyping, std::size(kTyping), a.key)) << "Alt+" << a.key;
  const struct {
    std::uint8_t first;
    std::string_view keys;
  } rows[] = {{scan::kAltQ, "qwertyuiop"}, {scan::kAltA, "asdfghjkl"}, {scan::kAltZ, "zxcvbnm"}};
  for (const auto& r : rows)
    for (std::size_t i = 0; i < r.keys.size(); ++i)
      EXPECT_EQ(r.first + static_cast<int>(i), BiosTyping(kTyping, std::size(kTyping), r.keys[i]))
          << "Alt+" << r.keys[i];
  const std::string_view digits = "1234567890";
  for (std::size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(scan::kAlt1 + static_cast<int>(i), BiosTyping(kAltTopRow, std::size(kAltTopRow), digits[i]))
        << "Alt+" << digits[i];
  EXPECT_EQ(scan::kAltMinus, BiosTyping(kAltTopRow, std::size(kAltTopRow), '-'));
  EXPECT_EQ(scan::kAltEquals, BiosTyping(kAltTopRow, std::size(kAltTopRow), '='));

  // The code for a key the PC has none for is no key's code.
  for (const BiosKey& k : kBios)
    for (int code : k.codes) EXPECT_NE(scan::kNoPcKey, code) << k.name;
  for (const BiosTypingKey& k : kTyping) EXPECT_NE(scan::kNoPcKey, k.code);
  for (const BiosTypingKey& k : kAltTopRow) EXPECT_NE(scan::kNoPcKey, k.code);
}

}  // namespace
