// Keys as the tests press them, and the usual ways of pressing them.
#pragma once

#include <string_view>
#include <vector>

#include "console/Host.h"
#include "console/ScanCodes.h"

namespace dvtest {

inline constexpr dv::Key kUp{0, dv::scan::kUp}, kDown{0, dv::scan::kDown}, kLeft{0, dv::scan::kLeft},
    kRight{0, dv::scan::kRight}, kHome{0, dv::scan::kHome}, kEnd{0, dv::scan::kEnd}, kF1{0, dv::scan::kF1};
inline constexpr dv::Key kEnter{'\r', dv::scan::kEnter}, kEsc{0x1B, dv::scan::kEsc}, kTab{'\t', dv::scan::kTab};

// An ordinary key: its character and no scan code.
constexpr dv::Key Char(char c) { return dv::Key{static_cast<std::uint8_t>(c), 0}; }

// One ordinary key per character.
inline std::vector<dv::Key> Typed(std::string_view text) {
  std::vector<dv::Key> keys;
  for (char c : text) keys.push_back(Char(c));
  return keys;
}

// Picks item `item` of a menu whose bar starts on item 1.
inline std::vector<dv::Key> Pick(int item) {
  std::vector<dv::Key> keys(static_cast<std::size_t>(item - 1), kDown);
  keys.push_back(kEnter);
  return keys;
}

}  // namespace dvtest
