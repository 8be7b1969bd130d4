// The stand-in DOOM.EXE: not the game, only a file of the right size that
// holds the game's usual starting values at the positions the editor uses, so
// the editor can be tried without the game. Made by doomvalues-make-sample
// and, in the web page, by its button for trying the page without the game.
#pragma once

#include <cstdint>
#include <vector>

namespace dv::sample {

// The whole file, as both write it.
std::vector<std::uint8_t> SampleFileBytes();

}  // namespace dv::sample
