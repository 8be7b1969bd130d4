// The eleven values of DOOM.EXE and where the file keeps them.
#pragma once

#include <array>
#include <cstddef>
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

struct ValueLocation {
  long position;  // 1-based: file offset + 1
  std::size_t bytes;
  std::int16_t GameValues::*field16;
  std::int32_t GameValues::*field32;
};

// In visiting order, which is also ascending position. The eight ammunition
// items are one block; within each group: bullets, shells, cells, rockets.
inline constexpr std::array<ValueLocation, 11> ValueLocations{{
    //  position  bytes  field
    {324777, 2, &GameValues::InitialArmor, nullptr},    // 0x4F4A8
    {324784, 2, &GameValues::InitialHealth, nullptr},   // 0x4F4AF
    {324821, 4, nullptr, &GameValues::InitialBullets},  // 0x4F4D4
    {548349, 4, nullptr, &GameValues::MaxBullets},      // 0x85DFC
    {548353, 4, nullptr, &GameValues::MaxShells},       // 0x85E00
    {548357, 4, nullptr, &GameValues::MaxCells},        // 0x85E04
    {548361, 4, nullptr, &GameValues::MaxRockets},      // 0x85E08
    {548365, 4, nullptr, &GameValues::ItemBullets},     // 0x85E0C
    {548369, 4, nullptr, &GameValues::ItemShells},      // 0x85E10
    {548373, 4, nullptr, &GameValues::ItemCells},       // 0x85E14
    {548377, 4, nullptr, &GameValues::ItemRockets},     // 0x85E18
}};

// Written ahead of InitialArmor by every save (file offsets 324772 to 324775).
inline constexpr long kSavePatchPosition = 324773;
inline constexpr std::array<std::uint8_t, 4> SavePatch{0x00, 0xC7, 0x45, 0x2E};

// Fills all eleven fields from the file.
void LoadValues(GameFile& file, GameValues& values);
// Writes the patch and the eleven fields, flushes, and clears the flag.
void SaveValues(GameFile& file, const GameValues& values, std::int16_t& changesPending);

}  // namespace dv
