// The Windows console's key events as PC keys, from a table; built and run
// on Linux and, cross-built, under wine.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>

#include "console/ScanCodes.h"
#include "console/TextConsole.h"
#include "model/GameFile.h"
#include "platform/files/win32/FileErrors.h"
#include "platform/win32/KeyEvents.h"

namespace dv::win32 {
namespace {

// Puts hand-built key events through KeyFromEvent, and system error codes through ErrorFromWin32
// and FileErrorMessage, and compares the results with tables. A key row holds one event and the
// key it has to give, or nullopt where it gives none. The events are plain values, so no console
// or keyboard takes part. A row added to the key table becomes a test of its own, while the error
// codes share one test.
constexpr std::uint32_t kCtrl = ctl::kLeftCtrl, kAlt = ctl::kLeftAlt, kShift = ctl::kShift;

// The name does two jobs: it is printed when the row fails, and with its punctuation replaced it
// becomes part of the test's name. An empty want means that the event is to be swallowed, which is
// not the same as a key with character 0.
struct KeyCase {
  const char* name;
  KeyEvent event;
  std::optional<Key> want;
};

// gtest finds this operator through the namespace of KeyCase and prints the row's name with it;
// without it a failing row would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

// Builds a key press; the leading true is what sets it apart from a release, so the rows for a key
// let go spell out KeyEvent with false instead. The state is a set of modifier bits joined with |,
// none by default. kCtrl and kAlt are the left-hand keys only, so rows about the right-hand ones
// name their own bits.
KeyEvent Down(std::uint16_t virtualKey, std::uint16_t scanCode, char16_t ch, std::uint32_t state = 0) {
  return KeyEvent{true, virtualKey, scanCode, ch, state};
}

// A key without a character: 0 stands in its place and the code goes where the scan code does, so
// X(45) is Key{0, 45}. X(scan::kNoPcKey) is still a key that the caller receives, unlike
// std::nullopt.
Key X(std::uint8_t code) { return Key{0, code}; }

// clang-format off
const KeyCase kKeyCases[] = {
  // Ordinary keys: the character, with the key's scan code.
  {"letter", Down('A', 30, u'a'), Key{'a', 30}},
  {"capital H is not Up", Down('H', 35, u'H', kShift), Key{'H', 35}},
  {"digit", Down('7', 8, u'7'), Key{'7', 8}},
  {"code page 437 letter", Down(0xDE, 40, u'\u00e4'), Key{0x84, 40}},
  {"AltGr character", Down('Q', 16, u'@', ctl::kRightAlt | ctl::kLeftCtrl), Key{'@', 16}},
  {"left Ctrl and left Alt give the AltGr character", Down('Q', 16, u'@', kCtrl | kAlt), Key{'@', 16}},
  {"left Ctrl and left Alt with a backslash", Down(0xDB, 12, u'\\', kCtrl | kAlt), Key{'\\', 12}},
  {"Ctrl+Alt with a letter and no character is Alt's", Down('X', 45, 0, kCtrl | kAlt), X(45)},
  // Characters without a PC code: the key the editor rings the bell for.
  {"euro sign by AltGr", Down('E', 18, u'\u20ac', ctl::kRightAlt | ctl::kLeftCtrl), X(scan::kNoPcKey)},
  {"euro sign by left Ctrl and left Alt", Down('E', 18, u'\u20ac', kCtrl | kAlt), X(scan::kNoPcKey)},
  {"Cyrillic letter", Down('F', 33, u'\u0430'), X(scan::kNoPcKey)},
  {"capital Cyrillic letter", Down('F', 33, u'\u0416', kShift), X(scan::kNoPcKey)},
  {"an emoji's first half waits for the second", Down(0xE7, 0, u'\xd83d'), std::nullopt},
  {"an emoji's second half", Down(0xE7, 0, u'\xde00'), X(scan::kNoPcKey)},
  {"Enter", Down(vk::kReturn, 28, u'\r'), Key{13, scan::kEnter}},
  {"Esc as Windows gives it", Down(vk::kEscape, 1, 27), Key{27, scan::kEsc}},
  {"Esc as wine gives it (no character)", Down(vk::kEscape, 1, 0), Key{27, scan::kEsc}},
  {"Backspace", Down(vk::kBack, 14, 8), Key{8, scan::kBackspace}},
  {"Tab", Down(vk::kTab, 15, 9), Key{9, scan::kTab}},
  {"Shift+Tab", Down(vk::kTab, 15, 9, kShift), X(scan::kShiftTab)},
  // Extended keys, with or without the enhanced flag (wine leaves it out).
  {"Up", Down(vk::kUp, 72, 0), X(scan::kUp)},
  {"Up, enhanced", Down(vk::kUp, 72, 0, ctl::kEnhanced), X(scan::kUp)},
  {"Home", Down(vk::kHome, 71, 0, ctl::kEnhanced), X(scan::kHome)},
  {"End", Down(vk::kEnd, 79, 0), X(scan::kEnd)},
  {"Page Down", Down(vk::kNext, 81, 0), X(scan::kPgDn)},
  {"Insert", Down(vk::kInsert, 82, 0), X(scan::kIns)},
  {"Delete", Down(vk::kDelete, 83, 0), X(scan::kDel)},
  {"Shift+Left is Left", Down(vk::kLeft, 75, 0, kShift), X(scan::kLeft)},
  {"keypad 5 without Num Lock", Down(vk::kClear, 76, 0), X(scan::kCenter)},
  {"F1", Down(vk::kF1, 59, 0), X(scan::kF1)},
  {"F10", Down(vk::kF10, 68, 0), X(68)},
  {"F11", Down(vk::kF11, 87, 0), X(scan::kF11)},
  {"F12", Down(vk::kF12, 88, 0), X(scan::kF12)},
  {"Shift+F1", Down(vk::kF1, 59, 0, kShift), X(scan::kShiftF1)},
  {"Ctrl+F1", Down(vk::kF1, 59, 0, kCtrl), X(scan::kCtrlF1)},
  {"Alt+F10", Down(vk::kF10, 68, 0, kAlt), X(113)},
  {"Shift+F12", Down(vk::kF12, 88, 0, kShift), X(scan::kShiftF12)},
  // The BIOS's Ctrl forms.
  {"Ctrl+Left", Down(vk::kLeft, 75, 0, kCtrl), X(scan::kCtrlLeft)},
  {"Ctrl+Right, right Ctrl", Down(vk::kRight, 77, 0, ctl::kRightCtrl), X(scan::kCtrlRight)},
  {"Ctrl+End", Down(vk::kEnd, 79, 0, kCtrl), X(scan::kCtrlEnd)},
  {"Ctrl+Home", Down(vk::kHome, 71, 0, kCtrl), X(scan::kCtrlHome)},
  {"Ctrl+Page Down", Down(vk::kNext, 81, 0, kCtrl), X(scan::kCtrlPgDn)},
  {"Ctrl+Page Up", Down(vk::kPrior, 73, 0, kCtrl), X(scan::kCtrlPgUp)},
  {"Ctrl+C as Windows gives it", Down('C', 46, 3, kCtrl), Key{3, 46}},
  {"Ctrl+A without a character", Down('A', 30, 0, kCtrl), Key{1, 30}},
  {"Ctrl+Z", Down('Z', 44, 26, kCtrl), Key{26, 44}},
  {"Ctrl+Enter is line feed", Down(vk::kReturn, 28, 10, kCtrl), Key{10, scan::kEnter}},
  {"Ctrl+Backspace", Down(vk::kBack, 14, 127, kCtrl), Key{127, scan::kBackspace}},
  {"Ctrl+]", Down(0xDD, 27, 29, kCtrl), Key{29, 27}},
  {"Ctrl+2 is NUL", Down('2', 3, 0, kCtrl), X(scan::kCtrlAt)},
  {"Ctrl+6", Down('6', 7, 30, kCtrl), Key{30, 7}},
  {"Ctrl+minus", Down(vk::kOemMinus, 12, 31, kCtrl), Key{31, 12}},
  {"Ctrl+Space", Down(' ', 57, u' ', kCtrl), Key{' ', 57}},
  {"Ctrl+Tab", Down(vk::kTab, 15, 0, kCtrl), X(scan::kCtrlTab)},
  // The BIOS's Alt forms: 0 and the key's scan code, or their own codes.
  {"Alt+X", Down('X', 45, u'x', kAlt), X(45)},
  {"Alt+X, right Alt", Down('X', 45, u'x', ctl::kRightAlt), X(45)},
  {"Alt+X without a scan code", Down('X', 0, u'x', kAlt), X(45)},
  {"Alt+1", Down('1', 2, u'1', kAlt), X(scan::kAlt1)},
  {"Alt+0", Down('0', 11, u'0', kAlt), X(129)},
  {"Alt+minus", Down(vk::kOemMinus, 12, u'-', kAlt), X(scan::kAltMinus)},
  {"Alt+equals", Down(vk::kOemPlus, 13, u'=', kAlt), X(scan::kAltEquals)},
  {"Alt+Enter", Down(vk::kReturn, 28, 13, kAlt), X(scan::kEnter)},
  {"Alt+Esc", Down(vk::kEscape, 1, 0, kAlt), X(scan::kEsc)},
  {"Alt+Backspace", Down(vk::kBack, 14, 8, kAlt), X(scan::kBackspace)},
  {"Alt+Tab", Down(vk::kTab, 15, 9, kAlt), X(scan::kAltTab)},
  {"Alt+Up", Down(vk::kUp, 72, 0, kAlt), X(scan::kAltUp)},
  {"Alt+Delete", Down(vk::kDelete, 83, 0, kAlt), X(scan::kAltDel)},
  {"Alt+F1", Down(vk::kF1, 59, 0, kAlt), X(scan::kAltF1)},
  {"Alt+F12", Down(vk::kF12, 88, 0, kAlt), X(scan::kAltF12)},
  {"Alt+keypad digit is part of a code", Down(vk::kNumpad0 + 6, 77, 0, kAlt), std::nullopt},
  // No key.
  {"a release", KeyEvent{false, 'A', 30, u'a', 0}, std::nullopt},
  {"Alt let go after a keypad code", KeyEvent{false, vk::kMenu, 56, u'\u00e9', 0}, Key{0x82, 0}},
  {"Alt let go alone", KeyEvent{false, vk::kMenu, 56, 0, 0}, std::nullopt},
  {"Alt pressed alone", Down(vk::kMenu, 56, 0, kAlt), std::nullopt},
  {"Shift alone", Down(vk::kShift, 42, 0, kShift), std::nullopt},
  {"Ctrl alone", Down(vk::kControl, 29, 0, kCtrl), std::nullopt},
  {"Caps Lock", Down(vk::kCapital, 58, 0), std::nullopt},
  {"Ctrl+Break's key event (the control event gives the key)", Down(vk::kCancel, 70, 0, kCtrl), std::nullopt},
  {"an unknown key without a character", Down(0xAD, 0, 0), std::nullopt},
  {"Home as wine gives it from a terminal it does not know", Down(0, 0, 0), std::nullopt},
};
// clang-format on

class KeyEventTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventTable, GivesThePcKey) {
  const KeyCase& c = GetParam();
  // The character in the event decides between rows that hold the same modifiers. Left Ctrl and
  // left Alt with '@' on Q have to give {'@', 16}, but with character 0 on X they give {0, 45}, as
  // Alt alone does. Alt alone drops the character it is given: 'x' with scan code 45 also comes
  // out as {0, 45}. The halves of an emoji are separate rows, none for the first and one key for
  // the second, so a pair counts as one key press.
  std::optional<Key> got = KeyFromEvent(c.event);
  // This has to be an ASSERT: it ends the test when only one side holds a key, so c.want is not
  // read below while empty.
  ASSERT_EQ(got.has_value(), c.want.has_value());
  if (got) {
    // Both halves are compared, since keys can share one of them: Enter is {13, scan::kEnter} and
    // Ctrl+Enter {10, scan::kEnter}. The int braces make a failure print numbers rather than
    // characters.
    EXPECT_EQ(int{got->ch}, int{c.want->ch});
    EXPECT_EQ(int{got->scan}, int{c.want->scan});
  }
}

// gtest accepts only letters, digits and underscores here and wants each name once, so a new row's
// name has to differ from the others in more than punctuation: "Ctrl+]" becomes "Ctrl__", and so
// would "Ctrl+[".
INSTANTIATE_TEST_SUITE_P(Win32, KeyEventTable, ::testing::ValuesIn(kKeyCases), [](const auto& info) {
  std::string name;
  // The cast matters where char is signed, because isalnum is undefined for a negative value other
  // than EOF.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The report's message for each Windows refusal.
TEST(Win32FileErrors, EachSystemCodeGivesItsMessageAndTheRestAreAccessErrors) {
  // The code is a plain number, so that rows can also use system codes written as figures, beside
  // those named in err.
  const struct {
    std::uint32_t code;
    std::string_view message;
  } cases[] = {
      {err::kFileNotFound, "File not found"},
      {err::kPathNotFound, "Path not found"},
      {err::kInvalidName, "Path not found"},
      {err::kAccessDenied, "Path/File access error"},
      {err::kSharingViolation, "Permission denied"},
      {err::kLockViolation, "Permission denied"},
      {err::kTooManyOpenFiles, "Too many files"},
      {err::kDiskFull, "Disk full"},
      {err::kHandleDiskFull, "Disk full"},
      {1295, "Disk full"},               // ERROR_DISK_QUOTA_EXCEEDED
      {1450, "Too many files"},          // ERROR_NO_SYSTEM_RESOURCES
      {1816, "Too many files"},          // ERROR_NOT_ENOUGH_QUOTA
      {87, "Path/File access error"},    // ERROR_INVALID_PARAMETER
      {1117, "Path/File access error"},  // ERROR_IO_DEVICE
  };
  // Two steps are checked as one: the system code becomes a FileError, and that becomes the
  // message. Rows with equal messages therefore do not show whether they share a FileError. Code
  // 87 stands for the codes that have no message of their own and fall to the access error.
  for (const auto& c : cases) EXPECT_EQ(FileErrorMessage(ErrorFromWin32(c.code)), c.message) << "code " << c.code;
  // Zero is the system's code for success and has to stay apart from that fallback. It is compared
  // as a FileError because it has no message to look up in the table.
  EXPECT_EQ(ErrorFromWin32(0), FileError::None);
}

}  // namespace
}  // namespace dv::win32
