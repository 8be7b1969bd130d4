// Which value a text patch field carries, and what the command shows of each.
#pragma once

#include <array>
#include <string_view>

#include "model/ValueTable.h"

namespace dv::patch {

using dv::ValueId;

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

// The first lines a patch may begin with; export writes the second.
inline constexpr std::array<std::string_view, 2> kPatchSignatures{"Patch File for DeHackEd v2.3",
                                                                  "Patch File for DeHackEd v3.0"};

// What export writes after "Ammo N", for the reader.
inline constexpr std::array<std::string_view, 4> kAmmoNames{"Bullets", "Shells", "Cells", "Rockets"};

}  // namespace dv::patch
