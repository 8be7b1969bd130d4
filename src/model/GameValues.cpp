/*
 * Moves the values between memory and the file, converting each to or from little-endian bytes at
 * the offset and width its table row gives. Loading reads value by value, while saving first
 * builds the complete list of pieces and hands it to WriteWhole in one call.
 */
#include "model/GameValues.h"

#include <array>

#include "model/GameFile.h"
#include "model/ValueTable.h"
#include "platform/files/SignalHold.h"

namespace dv {

namespace {

// Little-endian, two's complement, whatever the machine's own order.
std::array<std::uint8_t, 4> ToLittleEndian(std::int32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  const auto bits = static_cast<std::uint32_t>(value);
  // The lowest byte goes first: 1000000 is 0xF4240 and becomes 40 42 0F 00.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

// The first `count` bytes, sign-extended from their top bit.
std::int32_t FromLittleEndian(const std::array<std::uint8_t, 4>& bytes, std::size_t count) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  const unsigned top = 8 * static_cast<unsigned>(count) - 1;
  // Two bytes FF FF give 0xFFFF with top = 15; filling bits 16 to 31 makes it -1. Four bytes skip
  // this, since a shift by 32 would be undefined.
  if (count < bytes.size() && (bits >> top) & 1u) bits |= ~std::uint32_t{0} << (top + 1);
  return static_cast<std::int32_t>(bits);
}

}  // namespace

void LoadValues(GameFile& file, GameValues& values) {
  for (ValueId id : kFileOrder) {
    const ValueInfo& value = Info(id);
    std::array<std::uint8_t, 4> bytes{};
    file.ReadAt(value.offset, value.Bytes(), bytes.data());
    values[id] = FromLittleEndian(bytes, value.Bytes());
  }
}

void SaveValues(GameFile& file, const GameValues& values) {
  // The pieces point into this array, so it has to live until WriteWhole returns.
  std::array<std::array<std::uint8_t, 4>, kValueCount> bytes{};
  std::array<FilePiece, 1 + kValueCount> pieces{};
  pieces[0] = {kFixedBytesOffset, kFixedBytes.size(), kFixedBytes.data()};
  for (std::size_t i = 0; i < kValueCount; ++i) {
    const ValueInfo& value = Info(kFileOrder[i]);
    bytes[i] = ToLittleEndian(values[value.id]);
    pieces[i + 1] = {value.offset, value.Bytes(), bytes[i].data()};
  }
  // A signal must not leave a save half-done.
  SignalHold hold;
  file.CheckStillNamed();
  file.WriteWhole(pieces);
}

}  // namespace dv
