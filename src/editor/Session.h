// What one run of the editor shares between its routines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/TextConsole.h"
#include "model/GameFile.h"
#include "model/GameValues.h"

namespace dv {

inline constexpr int kMenuEntries = 16;
inline constexpr int kMenuEntryLength = 80;

// Fixed-length 80-character entries, numbered 1 to 16.
class MenuTable {
 public:
  MenuTable() { entries_.fill(std::string(kMenuEntryLength, ' ')); }
  // Copies the first 80 characters and pads with blanks.
  void Store(int entry, std::string_view text);
  const std::string& operator[](int entry) const { return entries_.at(static_cast<std::size_t>(entry - 1)); }

 private:
  std::array<std::string, kMenuEntries> entries_;
};

inline void MenuTable::Store(int entry, std::string_view text) {
  std::string value(text.substr(0, kMenuEntryLength));
  value.resize(kMenuEntryLength, ' ');
  entries_.at(static_cast<std::size_t>(entry - 1)) = std::move(value);
}

struct Session {
  explicit Session(Host& h) : host(h), console(h) {}

  Host& host;
  TextConsole console;
  dv::GameFile GameFile;
  dv::GameValues GameValues;
  std::int16_t ChangesPending = 0;
  std::int16_t QuitRequested = 0;
  MenuTable MenuItems;
  float MenuChoice = 0;
  std::int32_t EnteredValue = 0;
};

}  // namespace dv
