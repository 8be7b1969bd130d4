// The values as a text patch of format 6: written whole, read as the
// source ports read it.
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

inline constexpr std::string_view kPatchSignature = kPatchSignatures[1];

// The header, the Misc and Ammo blocks with all ten fields, and a comment
// with the starting armour. `source` names the file in a comment.
std::string WritePatch(const GameValues& values, std::string_view source, std::string_view version);

struct PatchReading {
  struct Note {
    int line;  // 1-based; 0 for the patch as a whole
    std::string text;
  };
  // Indexed by ValueId; empty where the patch does not set the value.
  std::array<std::optional<std::int32_t>, kValueCount> values{};
  // One per line that a port reads otherwise than chocolate-doom, or that a
  // port or this reading passes over; kept beside a refusal for none of the
  // ten, so that they say why.
  std::vector<Note> notes;
  std::vector<int> taken;  // the lines whose values are taken
  std::optional<Note> refusal;
  // Whose reading the values are: 0 chocolate-doom, then crispy-doom,
  // dsda-doom, woof, the first that applies the patch.
  int port = 0;
  // Each port's own reading in that order, kept beside a refusal: what it
  // sets (the last number read for each value, by ValueId), and whether it
  // refuses the whole patch or dies on it.
  struct PortValues {
    std::array<std::optional<std::int64_t>, kValueCount> values{};
    bool stops = false;
  };
  std::array<PortValues, 4> ports{};
};

// Takes the ten values as chocolate-doom would; where it refuses or stops on
// the whole patch, as the first of crispy-doom, dsda-doom and woof that
// applies it. Refuses a value outside the editor's range, one without a
// decimal digit, a hex one, CR-only line ends, and a patch that sets none of
// the ten.
PatchReading ReadPatch(std::string_view text);

// The values the patch sets, over the ones given.
GameValues Applied(const PatchReading& reading, GameValues values);

}  // namespace dv::patch
