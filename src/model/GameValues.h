// The eleven values of DOOM.EXE in memory, and the two routines that move them
// between the record and the file. Where each one lies: model/ValueTable.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dv {

class GameFile;

// Panel and menu order, which the table's rows follow; the file's order is another.
enum class ValueId : std::uint8_t {
  InitialArmor,
  InitialHealth,
  InitialBullets,
  MaxBullets,
  ItemBullets,
  MaxShells,
  ItemShells,
  MaxRockets,
  ItemRockets,
  MaxCells,
  ItemCells,
};
inline constexpr std::size_t kValueCount = 11;

// One number per value, whatever its width in the file: a 16-bit value is
// read sign-extended, and every writer keeps it within its range.
struct GameValues {
  std::array<std::int32_t, kValueCount> byId{};

  constexpr std::int32_t& operator[](ValueId id) { return byId[static_cast<std::size_t>(id)]; }
  constexpr std::int32_t operator[](ValueId id) const { return byId[static_cast<std::size_t>(id)]; }
  bool operator==(const GameValues&) const = default;
};

// Takes any bit pattern as it is: nothing tells whether the file is the game's.
void LoadValues(GameFile& file, GameValues& values);
// Writes the fixed bytes and all eleven values, changed or not, then flushes;
// a signal waits until the save is done.
void SaveValues(GameFile& file, const GameValues& values);

}  // namespace dv
