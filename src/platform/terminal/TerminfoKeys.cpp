/*
 * Gives a KeyDecoder the key strings of the terminfo entry now selected, each with the key it
 * means: a fixed table of capability names first, then kf1 to kf10 from a loop.
 */
#include "platform/terminal/TerminfoKeys.h"

#include <term.h>

#include <string>

namespace dv {

namespace {

struct KeyCap {
  const char* name;
  Key key;
};

constexpr Key Ext(std::uint8_t scan) { return Key{0, scan}; }

constexpr KeyCap kKeyCaps[] = {
    {"kcuu1", Ext(scan::kUp)},       {"kcud1", Ext(scan::kDown)},     {"kcub1", Ext(scan::kLeft)},
    {"kcuf1", Ext(scan::kRight)},    {"khome", Ext(scan::kHome)},     {"kend", Ext(scan::kEnd)},
    {"kpp", Ext(scan::kPgUp)},       {"knp", Ext(scan::kPgDn)},       {"kich1", Ext(scan::kIns)},
    {"kdch1", Ext(scan::kDel)},      {"kcbt", Ext(scan::kShiftTab)},  {"kf11", Ext(scan::kF11)},
    {"kf12", Ext(scan::kF12)},       {"kLFT5", Ext(scan::kCtrlLeft)}, {"kRIT5", Ext(scan::kCtrlRight)},
    {"kEND5", Ext(scan::kCtrlEnd)},  {"kNXT5", Ext(scan::kCtrlPgDn)}, {"kHOM5", Ext(scan::kCtrlHome)},
    {"kPRV5", Ext(scan::kCtrlPgUp)}, {"kUP5", Ext(scan::kCtrlUp)},    {"kDN5", Ext(scan::kCtrlDown)},
};

}  // namespace

void AddTerminfoKeys(KeyDecoder& decoder) {
  auto add = [&](const char* name, Key key) {
    const char* s = tigetstr(const_cast<char*>(name));
    // tigetstr gives null for a string the entry lacks and -1 for a name that is no string
    // capability; neither may reach the decoder.
    if (s != nullptr && s != reinterpret_cast<const char*>(-1)) decoder.AddSequence(s, key);
  };
  for (const KeyCap& cap : kKeyCaps) add(cap.name, cap.key);
  for (int i = 0; i < 10; ++i) {
    // i = 0 pairs kf1 with scan::kF1 and i = 9 pairs kf10 with kF1 + 9, so these ten scan codes
    // must be consecutive.
    std::string name = "kf" + std::to_string(i + 1);
    add(name.c_str(), Ext(static_cast<std::uint8_t>(scan::kF1 + i)));
  }
}

}  // namespace dv
