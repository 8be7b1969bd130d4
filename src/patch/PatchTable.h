// Which value a text patch field carries, and what the command shows of each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/GameValues.h"

namespace dv::patch {

// One name per value, in the panel's order.
enum class ValueId {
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

// The panel's label and the entry dialog's range of each value. A stand-in
// until the program keeps these in one table of its own; the patch table
// below needs only the ids.
struct ValueRow {
  ValueId id;
  std::string_view label;  // as the panel shows it, up to the colon
  std::int32_t low, high;
  std::int16_t GameValues::*field16;
  std::int32_t GameValues::*field32;
};

inline constexpr std::array<ValueRow, 11> kValueRows{{
    {ValueId::InitialArmor, "INITIAL ARMOR  :", 0, 200, &GameValues::InitialArmor, nullptr},
    {ValueId::InitialHealth, "INITIAL HEALTH :", 0, 200, &GameValues::InitialHealth, nullptr},
    {ValueId::InitialBullets, "INITIAL BULLETS:", 0, 1000000, nullptr, &GameValues::InitialBullets},
    {ValueId::MaxBullets, "MAX BULLETS    :", 0, 1000000, nullptr, &GameValues::MaxBullets},
    {ValueId::ItemBullets, "ITEM BULLETS   :", 0, 1000000, nullptr, &GameValues::ItemBullets},
    {ValueId::MaxShells, "MAX SHELLS     :", 0, 1000000, nullptr, &GameValues::MaxShells},
    {ValueId::ItemShells, "ITEM SHELLS    :", 0, 1000000, nullptr, &GameValues::ItemShells},
    {ValueId::MaxRockets, "MAX ROCKETS    :", 0, 1000000, nullptr, &GameValues::MaxRockets},
    {ValueId::ItemRockets, "ITEM ROCKETS   :", 0, 1000000, nullptr, &GameValues::ItemRockets},
    {ValueId::MaxCells, "MAX CELLS      :", 0, 1000000, nullptr, &GameValues::MaxCells},
    {ValueId::ItemCells, "ITEM CELLS     :", 0, 1000000, nullptr, &GameValues::ItemCells},
}};

const ValueRow& RowOf(ValueId id);
std::int32_t Get(const GameValues& values, ValueId id);
// The range makes a 16-bit value exact.
void Set(GameValues& values, ValueId id, std::int32_t value);

// A field of the text patch: block name and number, then the field's name.
// The ammunition blocks are numbered in the file's order: bullets, shells,
// cells, rockets. The starting armour has no field.
struct PatchField {
  std::string_view block;
  int number;
  std::string_view name;
  ValueId value;
};

// In the order export writes them.
inline constexpr std::array<PatchField, 10> kPatchFields{{
    //  block  no  field              value
    {"Misc", 0, "Initial Health", ValueId::InitialHealth},
    {"Misc", 0, "Initial Bullets", ValueId::InitialBullets},
    {"Ammo", 0, "Max ammo", ValueId::MaxBullets},
    {"Ammo", 0, "Per ammo", ValueId::ItemBullets},
    {"Ammo", 1, "Max ammo", ValueId::MaxShells},
    {"Ammo", 1, "Per ammo", ValueId::ItemShells},
    {"Ammo", 2, "Max ammo", ValueId::MaxCells},
    {"Ammo", 2, "Per ammo", ValueId::ItemCells},
    {"Ammo", 3, "Max ammo", ValueId::MaxRockets},
    {"Ammo", 3, "Per ammo", ValueId::ItemRockets},
}};

// What export writes after "Ammo N", for the reader.
inline constexpr std::array<std::string_view, 4> kAmmoNames{"Bullets", "Shells", "Cells", "Rockets"};

}  // namespace dv::patch
