/*
 * One table, ValueLocations, drives loading and saving: the member pointer that is set in an entry
 * decides whether 16 or 32 bits pass through the little-endian helpers. Saving clears the pending
 * flag last, so an exception on the way leaves it set.
 */
#include "core/GameValues.h"

#include "core/GameFile.h"
#include "platform/SignalHold.h"

namespace dv {

namespace {

// Little-endian, two's complement, whatever the machine's own order.
template <typename T>
std::array<std::uint8_t, sizeof(T)> ToLittleEndian(T value) {
  std::array<std::uint8_t, sizeof(T)> bytes{};
  // Unsigned, so the shifts work on the plain bit pattern: -2 in 16 bits is 0xFFFE and is stored
  // as FE FF.
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

template <typename T>
T FromLittleEndian(const std::array<std::uint8_t, sizeof(T)>& bytes) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace

void LoadValues(GameFile& file, GameValues& values) {
  for (const ValueLocation& loc : ValueLocations) {
    if (loc.field16) {
      // The array must hold loc.bytes bytes; the table pairs 2 with field16 and 4 with field32.
      std::array<std::uint8_t, 2> bytes{};
      file.ReadAt(loc.position, loc.bytes, bytes.data());
      values.*loc.field16 = FromLittleEndian<std::int16_t>(bytes);
    } else {
      std::array<std::uint8_t, 4> bytes{};
      file.ReadAt(loc.position, loc.bytes, bytes.data());
      values.*loc.field32 = FromLittleEndian<std::int32_t>(bytes);
    }
  }
}

void SaveValues(GameFile& file, const GameValues& values, std::int16_t& changesPending) {
  {
    // A signal must not leave a save half-done.
    SignalHold hold;
    // Checked ahead of the first write, so a failure thrown here leaves the file's contents alone.
    file.CheckStillNamed();
    // Four bytes from 324773 end at 324776, just short of InitialArmor at 324777.
    file.WriteAt(kSavePatchPosition, SavePatch.size(), SavePatch.data());
    for (const ValueLocation& loc : ValueLocations) {
      if (loc.field16) {
        auto bytes = ToLittleEndian(values.*loc.field16);
        file.WriteAt(loc.position, loc.bytes, bytes.data());
      } else {
        auto bytes = ToLittleEndian(values.*loc.field32);
        file.WriteAt(loc.position, loc.bytes, bytes.data());
      }
    }
    // A save the user saw is a save that reached the disk.
    file.Flush();
  }
  changesPending = 0;
}

}  // namespace dv
