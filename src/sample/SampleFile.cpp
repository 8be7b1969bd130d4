#include "sample/SampleFile.h"

#include <cstddef>

namespace dv::sample {

namespace {

// The game's usual starting values (DEFAULT VALUES in the editor), where the
// game keeps them, in file order. The stand-in has its own copy: neither the
// program's table nor the tests' is its source, so the tests check all three
// against one another.
struct SampleValue {
  std::size_t offset;  // counted from 0
  int bytes;           // little-endian, signed
  std::int32_t value;
};
constexpr SampleValue kSampleValues[] = {
    {324776, 2, 0},    // initial armour
    {324783, 2, 100},  // initial health
    {324820, 4, 50},   // initial bullets
    {548348, 4, 200},  // most bullets
    {548352, 4, 50},   // most shells
    {548356, 4, 300},  // most cells
    {548360, 4, 50},   // most rockets
    {548364, 4, 10},   // bullets per item
    {548368, 4, 4},    // shells per item
    {548372, 4, 20},   // cells per item
    {548376, 4, 1},    // rockets per item
};

// Ends with the last value's top byte.
constexpr std::size_t kSize = 548380;

// A recognisable filler, so a dump shows where the values sit.
constexpr std::uint8_t kFiller = 0x90;

}  // namespace

std::vector<std::uint8_t> SampleFileBytes() {
  std::vector<std::uint8_t> file(kSize, kFiller);
  for (const SampleValue& value : kSampleValues)
    for (int i = 0; i < value.bytes; ++i)
      file[value.offset + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(value.value) >> (8 * i));
  return file;
}

}  // namespace dv::sample
