// The values as a text patch of format 6: written whole, read leniently.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/GameValues.h"
#include "patch/PatchTable.h"

namespace dv::patch {

inline constexpr std::string_view kPatchSignature = "Patch File for DeHackEd v3.0";

// The header, the Misc and Ammo blocks with all ten fields, and a comment
// with the starting armour. `source` names the file in a comment.
std::string WritePatch(const GameValues& values, std::string_view source, std::string_view version);

struct PatchReading {
  struct Note {
    int line;  // 1-based
    std::string text;
  };
  // Indexed by ValueId; empty where the patch does not set the value.
  std::array<std::optional<std::int32_t>, kValueCount> values{};
  std::vector<Note> ignored;  // fields that carry none of the ten
  std::optional<Note> refusal;
};

// Takes the ten fields; comments, blank lines and other blocks pass.
// Refuses what is not a patch, a value that is not a whole number, and a
// value outside the editor's range.
PatchReading ReadPatch(std::string_view text);

// The values the patch sets, over the ones given.
GameValues Applied(const PatchReading& reading, GameValues values);

}  // namespace dv::patch
