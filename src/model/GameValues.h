// The eleven values of DOOM.EXE in memory, and the two routines that move them
// between the record and the file. Where each one lies: model/ValueTable.h.
#pragma once

#include <cstdint>

namespace dv {

class GameFile;

struct GameValues {
  std::int16_t InitialArmor = 0;
  std::int16_t InitialHealth = 0;
  std::int32_t InitialBullets = 0;
  std::int32_t MaxBullets = 0;
  std::int32_t ItemBullets = 0;
  std::int32_t MaxShells = 0;
  std::int32_t ItemShells = 0;
  std::int32_t MaxRockets = 0;
  std::int32_t ItemRockets = 0;
  std::int32_t MaxCells = 0;
  std::int32_t ItemCells = 0;
  bool operator==(const GameValues&) const = default;
};

// Fills all eleven fields from the file.
void LoadValues(GameFile& file, GameValues& values);
// Writes the patch and the eleven fields, flushes, and clears the flag.
void SaveValues(GameFile& file, const GameValues& values, std::int16_t& changesPending);

}  // namespace dv
