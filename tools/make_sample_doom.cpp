// Writes a stand-in DOOM.EXE: not the game, only a file of the right size that
// holds the game's usual starting values at the positions the editor uses, so
// the editor can be tried without the game.
//
//   make-sample-doom [FILE]      (default: DOOM.EXE in the current directory)
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kSize = 548380;  // the highest byte touched is offset 548379

void Put(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [FILE]\n", argv[0]);
    return 2;
  }
  const char* path = argc == 2 ? argv[1] : "DOOM.EXE";
  std::vector<std::uint8_t> file(kSize, 0);
  // A recognisable filler, so a dump shows where the values sit.
  for (std::size_t i = 0; i < kSize; ++i) file[i] = static_cast<std::uint8_t>(0x90);
  Put(file, 324776, 0, 2);      // initial armour
  Put(file, 324783, 100, 2);    // initial health
  Put(file, 324820, 50, 4);     // initial bullets
  Put(file, 548348, 200, 4);    // maximum bullets
  Put(file, 548352, 50, 4);     // maximum shells
  Put(file, 548356, 300, 4);    // maximum cells
  Put(file, 548360, 50, 4);     // maximum rockets
  Put(file, 548364, 10, 4);     // bullets per item
  Put(file, 548368, 4, 4);      // shells per item
  Put(file, 548372, 20, 4);     // cells per item
  Put(file, 548376, 1, 4);      // rockets per item
  std::FILE* out = std::fopen(path, "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}
