/*
 * Writes game values out as patch text, and lays the values read from a patch over a given set.
 */
#include "patch/PatchText.h"

#include <cstddef>

#include "patch/PatchEscape.h"

namespace dv::patch {

std::string WritePatch(const GameValues& values, std::string_view source, std::string_view version) {
  std::string out;
  out += kPatchSignature;
  out += "\n# Made by doomvalues-patch ";
  out += version;
  out += " from " + Quoted(source) + "\n";
  out += "# Note: Use the pound sign ('#') to start comment lines.\n\n";
  out += "Doom version = 19\nPatch format = 6\n\n";
  out += "# Initial armor " + std::to_string(values[ValueId::InitialArmor]) +
         ": this format has no field for it, so import leaves it as the file holds it.\n";
  const PatchField* last = nullptr;
  for (const PatchField& f : kPatchFields) {
    // A heading is written when block or number changes, so the fields of one block must stand
    // together in kPatchFields; the Ammo blocks differ only by number.
    if (!last || last->block != f.block || last->number != f.number) {
      out += "\n";
      out += f.block;
      out += " " + std::to_string(f.number);
      if (f.block == "Ammo") out += " (" + std::string(kAmmoNames[static_cast<std::size_t>(f.number)]) + ")";
      out += "\n";
    }
    out += f.name;
    out += " = " + std::to_string(values[f.value]) + "\n";
    last = &f;
  }
  return out;
}

GameValues Applied(const PatchReading& reading, GameValues values) {
  // An empty slot leaves the given value alone. A slot holding 0 still counts as set, since the
  // optional is tested and not the number.
  for (const ValueInfo& row : kValueTable)
    if (const auto& v = reading.values[static_cast<std::size_t>(row.id)]) values[row.id] = *v;
  return values;
}

}  // namespace dv::patch
