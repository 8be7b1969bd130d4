// The eleven values, one row each: everything the program knows about a value
// is in its row. The rows stand in panel and menu order; the file keeps the
// values in another order, which kFileOrder derives from the offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "model/GameValues.h"

namespace dv {

// The three presets, in menu order.
enum class Preset : std::uint8_t { Default, Super, Tough };
inline constexpr std::size_t kPresetCount = 3;
inline constexpr std::array<std::string_view, kPresetCount> kPresetMenuTexts{"DEFAULT VALUES", "SUPER VALUES",
                                                                             "TOUGH VALUES"};

// Signed, two's complement; the number is the count of bytes in the file.
enum class Width : std::uint8_t { Int16 = 2, Int32 = 4 };

// What the entry dialog accepts.
struct ValueRange {
  std::int32_t min;
  std::int32_t max;
};
inline constexpr ValueRange kPlayerRange{0, 200}, kAmmoRange{0, 1000000};

struct ValueInfo {
  ValueId id;
  std::string_view panelLabel;  // 26 characters: the name in 15, a colon, 10 blanks
  std::string_view menuText;
  Width width;
  ValueRange range;
  std::uint32_t offset;                            // in DOOM.EXE, counted from 0
  std::array<std::int32_t, kPresetCount> presets;  // in Preset order

  constexpr std::size_t Bytes() const { return static_cast<std::size_t>(width); }
};

// clang-format off
inline constexpr std::array<ValueInfo, kValueCount> kValueTable{{
  //  id                       panel label                    menu text
  //  width         range         offset    DEFAULT  SUPER    TOUGH
  {ValueId::InitialArmor,   "INITIAL ARMOR  :          ", "INITIAL ARMOR",
   Width::Int16, kPlayerRange, 324776, {  0,     200,     0}},  // 0x4F4A8
  {ValueId::InitialHealth,  "INITIAL HEALTH :          ", "INITIAL HEALTH",
   Width::Int16, kPlayerRange, 324783, {100,     200,    10}},  // 0x4F4AF
  {ValueId::InitialBullets, "INITIAL BULLETS:          ", "INITIAL BULLETS",
   Width::Int32, kAmmoRange,   324820, { 50, 1000000,    15}},  // 0x4F4D4
  {ValueId::MaxBullets,     "MAX BULLETS    :          ", "MAXIMUM BULLETS",
   Width::Int32, kAmmoRange,   548348, {200, 1000000,    50}},  // 0x85DFC
  {ValueId::ItemBullets,    "ITEM BULLETS   :          ", "ITEM BULLETS",
   Width::Int32, kAmmoRange,   548364, { 10, 1000000,     5}},  // 0x85E0C
  {ValueId::MaxShells,      "MAX SHELLS     :          ", "MAXIMUM SHELLS",
   Width::Int32, kAmmoRange,   548352, { 50, 1000000,    25}},  // 0x85E00
  {ValueId::ItemShells,     "ITEM SHELLS    :          ", "ITEM SHELLS",
   Width::Int32, kAmmoRange,   548368, {  4, 1000000,     3}},  // 0x85E10
  {ValueId::MaxRockets,     "MAX ROCKETS    :          ", "MAXIMUM ROCKETS",
   Width::Int32, kAmmoRange,   548360, { 50, 1000000,    10}},  // 0x85E08
  {ValueId::ItemRockets,    "ITEM ROCKETS   :          ", "ITEM ROCKETS",
   Width::Int32, kAmmoRange,   548376, {  1, 1000000,     1}},  // 0x85E18
  {ValueId::MaxCells,       "MAX CELLS      :          ", "MAXIMUM CELLS",
   Width::Int32, kAmmoRange,   548356, {300, 1000000,    80}},  // 0x85E04
  {ValueId::ItemCells,      "ITEM CELLS     :          ", "ITEM CELLS",
   Width::Int32, kAmmoRange,   548372, { 20, 1000000,    10}},  // 0x85E14
}};
// clang-format on

// Written by every save before the values, ending right in front of
// InitialArmor (file offsets 324772 to 324775).
inline constexpr std::uint32_t kFixedBytesOffset = 324772;  // 0x4F4A4
inline constexpr std::array<std::uint8_t, 4> kFixedBytes{0x00, 0xC7, 0x45, 0x2E};

constexpr const ValueInfo& Info(ValueId id) { return kValueTable[static_cast<std::size_t>(id)]; }

// The values in the order load and save visit them: ascending offset,
// which is not the panel's order.
inline constexpr std::array<ValueId, kValueCount> kFileOrder = [] {
  std::array<ValueId, kValueCount> order{};
  for (std::size_t i = 0; i < kValueCount; ++i) order[i] = kValueTable[i].id;
  for (std::size_t i = 1; i < kValueCount; ++i)
    for (std::size_t j = i; j > 0 && Info(order[j]).offset < Info(order[j - 1]).offset; --j)
      std::swap(order[j], order[j - 1]);
  return order;
}();

constexpr GameValues PresetValues(Preset preset) {
  GameValues values;
  for (const ValueInfo& value : kValueTable) values[value.id] = value.presets[static_cast<std::size_t>(preset)];
  return values;
}
inline constexpr std::array<GameValues, kPresetCount> kValuePresets{
    PresetValues(Preset::Default), PresetValues(Preset::Super), PresetValues(Preset::Tough)};

namespace table_checks {
constexpr bool RowsInIdOrder() {
  for (std::size_t i = 0; i < kValueCount; ++i)
    if (static_cast<std::size_t>(kValueTable[i].id) != i) return false;
  return true;
}
// A 16-bit value is kept in a 32-bit number; its range keeps it in 16 bits.
constexpr bool RangesFitWidths() {
  for (const ValueInfo& value : kValueTable)
    if (value.width == Width::Int16 && (value.range.min < INT16_MIN || value.range.max > INT16_MAX)) return false;
  return true;
}
constexpr bool LabelsAreShaped() {
  for (const ValueInfo& value : kValueTable)
    if (value.panelLabel.size() != 26 || value.panelLabel[15] != ':') return false;
  return true;
}
constexpr bool PresetsWithinRange() {
  for (const ValueInfo& value : kValueTable)
    for (std::int32_t preset : value.presets)
      if (preset < value.range.min || preset > value.range.max) return false;
  return true;
}
// The fixed bytes first, then each item after the end of the one before.
constexpr bool FileItemsApart() {
  std::size_t end = kFixedBytesOffset + kFixedBytes.size();
  for (ValueId id : kFileOrder) {
    if (Info(id).offset < end) return false;
    end = Info(id).offset + Info(id).Bytes();
  }
  return true;
}
static_assert(RowsInIdOrder());
static_assert(RangesFitWidths());
static_assert(LabelsAreShaped());
static_assert(PresetsWithinRange());
static_assert(FileItemsApart());
}  // namespace table_checks

}  // namespace dv
