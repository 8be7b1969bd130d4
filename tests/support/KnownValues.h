// The eleven values as the tests know them, written out apart from the
// program's own table so that a slip in either shows up against the other.
// Plain C++, no test framework.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace dvtest {

struct KnownValue {
  const char* name;      // the field of GameValues
  const char* menuText;  // its edit item in the main menu
  std::size_t offset;    // in DOOM.EXE, counted from 0
  int bytes;             // 2 or 4, little-endian, signed
  std::int32_t max;      // the entry dialog takes 0 to max
  // DEFAULT VALUES (the game's own starting values), SUPER VALUES, TOUGH VALUES.
  std::array<std::int32_t, 3> presets;
};

// Menu and panel order. In the file the ammunition block runs maxima first,
// then amounts per item, each as bullets, shells, cells, rockets.
inline constexpr std::array<KnownValue, 11> kKnownValues{{
    {"InitialArmor", "INITIAL ARMOR", 324776, 2, 200, {0, 200, 0}},
    {"InitialHealth", "INITIAL HEALTH", 324783, 2, 200, {100, 200, 10}},
    {"InitialBullets", "INITIAL BULLETS", 324820, 4, 1000000, {50, 1000000, 15}},
    {"MaxBullets", "MAXIMUM BULLETS", 548348, 4, 1000000, {200, 1000000, 50}},
    {"ItemBullets", "ITEM BULLETS", 548364, 4, 1000000, {10, 1000000, 5}},
    {"MaxShells", "MAXIMUM SHELLS", 548352, 4, 1000000, {50, 1000000, 25}},
    {"ItemShells", "ITEM SHELLS", 548368, 4, 1000000, {4, 1000000, 3}},
    {"MaxRockets", "MAXIMUM ROCKETS", 548360, 4, 1000000, {50, 1000000, 10}},
    {"ItemRockets", "ITEM ROCKETS", 548376, 4, 1000000, {1, 1000000, 1}},
    {"MaxCells", "MAXIMUM CELLS", 548356, 4, 1000000, {300, 1000000, 80}},
    {"ItemCells", "ITEM CELLS", 548372, 4, 1000000, {20, 1000000, 10}},
}};

// The row of that field; a name not in the table is a slip in the test.
constexpr const KnownValue& Known(std::string_view name) {
  for (const KnownValue& known : kKnownValues)
    if (name == known.name) return known;
  throw std::invalid_argument("no field named so");
}

// Every save writes these four bytes first, right in front of InitialArmor.
inline constexpr std::size_t kFixedBytesOffset = 324772;
inline constexpr std::array<std::uint8_t, 4> kFixedBytes{0x00, 0xC7, 0x45, 0x2E};

// Large enough to hold every item: the last byte is ItemRockets' top one.
inline constexpr std::size_t kFullSize = 548380;

}  // namespace dvtest
