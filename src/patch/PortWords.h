// Every word import says of a patch: the notes and the refusals, made from
// the typed readings.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "patch/PortReading.h"

namespace dv::patch {

// The four readings of one line; nullptr for a port that does not read it.
using Readings = std::array<const LineAct*, 4>;

// Two readings that do the same to the ten values and to the blocks.
bool SameReading(const LineAct& a, const LineAct& b);

// The note on the line, without the line's quote; empty when there is
// nothing to say. `gone` marks the ports that stopped before it or read the
// line before; `again`, that some did (a piece of it, or a line read again).
struct LineWords {
  std::string text;
  bool parted = false;  // the ports read it otherwise
};
LineWords LineNote(const Readings& r, const std::array<bool, 4>& gone, bool again);

// Appended to a note whose values part, once the reading taken is known.
std::string TakenWords(Port taken);
// Appended where the reading taken reads another patch: import reads none.
std::string IncludeNotReadWords();

// The note on a line with `words` added: the first quotes the line; those
// on a later piece of it (`again`) say so.
std::string WithNote(const std::string& note, std::string_view raw, const std::string& words, bool again);

// The note on the line where chocolate-doom refuses the whole patch, with
// the reading taken instead.
std::string TakenInsteadWords(const std::string& note, std::string_view raw, Port taken);

// Why the value a port sets cannot be taken; nullopt when it can.
std::optional<std::string> ValueProblem(const LineAct& a);

std::string NoValuesWords(bool anyNotes);
std::string EveryPortStopsWords();
std::string EmptyWords();
std::string CrOnlyWords();
std::string NotAPatchWords();
std::string MoreNotesWords(std::size_t leftOut);

}  // namespace dv::patch
