// The eleven values, one row each: everything the program knows about a value
// is in its row. The rows stand in panel and menu order; the file keeps the
// values in another order, which ValueLocations derives from the positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "model/GameValues.h"

namespace dv {

// A stable name for each value, in panel and menu order.
enum class ValueId : std::uint8_t {
  InitialArmor,
  InitialHealth,
  InitialBullets,
  MaxBullets,
  ItemBullets,
  MaxShells,
  ItemShells,
  MaxRockets,
  ItemRockets,
  MaxCells,
  ItemCells,
};
inline constexpr std::size_t kValueCount = 11;

// The three presets, in menu order.
enum class Preset : std::uint8_t { Default, Super, Tough };
inline constexpr std::size_t kPresetCount = 3;
inline constexpr std::array<std::string_view, kPresetCount> kPresetMenuTexts{"DEFAULT VALUES", "SUPER VALUES",
                                                                             "TOUGH VALUES"};

// Signed, two's complement; the number is the count of bytes in the file.
enum class Width : std::uint8_t { Int16 = 2, Int32 = 4 };

// One field of GameValues, of either width. Made implicitly from a member
// pointer, so a table row names the field alone.
class ValueField {
 public:
  constexpr ValueField(std::int16_t GameValues::*field) : field16_(field) {}
  constexpr ValueField(std::int32_t GameValues::*field) : field32_(field) {}

  constexpr Width FieldWidth() const { return field16_ ? Width::Int16 : Width::Int32; }
  constexpr std::int32_t Get(const GameValues& values) const { return field16_ ? values.*field16_ : values.*field32_; }
  // A 16-bit field keeps the low 16 bits.
  constexpr void Set(GameValues& values, std::int32_t value) const {
    if (field16_)
      values.*field16_ = static_cast<std::int16_t>(value);
    else
      values.*field32_ = value;
  }

 private:
  std::int16_t GameValues::*field16_ = nullptr;
  std::int32_t GameValues::*field32_ = nullptr;
};

// What the entry dialog accepts.
struct ValueRange {
  std::int32_t min;
  std::int32_t max;
};
inline constexpr ValueRange kPlayerRange{0, 200}, kAmmoRange{0, 1000000};

struct ValueInfo {
  ValueId id;
  std::string_view key;         // the field's name, for other programs and files
  std::string_view panelLabel;  // 26 characters: the name in 15, a colon, 10 blanks
  std::string_view menuText;
  Width width;
  ValueRange range;
  long position;                                   // 1-based: file offset + 1
  std::array<std::int32_t, kPresetCount> presets;  // in Preset order
  ValueField field;

  constexpr long Offset() const { return position - 1; }
  constexpr std::size_t Bytes() const { return static_cast<std::size_t>(width); }
};

// clang-format off
inline constexpr std::array<ValueInfo, kValueCount> kValueTable{{
  //  id                       key               panel label                    menu text
  //  width         range         position  DEFAULT  SUPER    TOUGH   field
  {ValueId::InitialArmor,   "InitialArmor",   "INITIAL ARMOR  :          ", "INITIAL ARMOR",
   Width::Int16, kPlayerRange, 324777, {  0,     200,     0}, &GameValues::InitialArmor},    // 0x4F4A8
  {ValueId::InitialHealth,  "InitialHealth",  "INITIAL HEALTH :          ", "INITIAL HEALTH",
   Width::Int16, kPlayerRange, 324784, {100,     200,    10}, &GameValues::InitialHealth},   // 0x4F4AF
  {ValueId::InitialBullets, "InitialBullets", "INITIAL BULLETS:          ", "INITIAL BULLETS",
   Width::Int32, kAmmoRange,   324821, { 50, 1000000,    15}, &GameValues::InitialBullets},  // 0x4F4D4
  {ValueId::MaxBullets,     "MaxBullets",     "MAX BULLETS    :          ", "MAXIMUM BULLETS",
   Width::Int32, kAmmoRange,   548349, {200, 1000000,    50}, &GameValues::MaxBullets},      // 0x85DFC
  {ValueId::ItemBullets,    "ItemBullets",    "ITEM BULLETS   :          ", "ITEM BULLETS",
   Width::Int32, kAmmoRange,   548365, { 10, 1000000,     5}, &GameValues::ItemBullets},     // 0x85E0C
  {ValueId::MaxShells,      "MaxShells",      "MAX SHELLS     :          ", "MAXIMUM SHELLS",
   Width::Int32, kAmmoRange,   548353, { 50, 1000000,    25}, &GameValues::MaxShells},       // 0x85E00
  {ValueId::ItemShells,     "ItemShells",     "ITEM SHELLS    :          ", "ITEM SHELLS",
   Width::Int32, kAmmoRange,   548369, {  4, 1000000,     3}, &GameValues::ItemShells},      // 0x85E10
  {ValueId::MaxRockets,     "MaxRockets",     "MAX ROCKETS    :          ", "MAXIMUM ROCKETS",
   Width::Int32, kAmmoRange,   548361, { 50, 1000000,    10}, &GameValues::MaxRockets},      // 0x85E08
  {ValueId::ItemRockets,    "ItemRockets",    "ITEM ROCKETS   :          ", "ITEM ROCKETS",
   Width::Int32, kAmmoRange,   548377, {  1, 1000000,     1}, &GameValues::ItemRockets},     // 0x85E18
  {ValueId::MaxCells,       "MaxCells",       "MAX CELLS      :          ", "MAXIMUM CELLS",
   Width::Int32, kAmmoRange,   548357, {300, 1000000,    80}, &GameValues::MaxCells},        // 0x85E04
  {ValueId::ItemCells,      "ItemCells",      "ITEM CELLS     :          ", "ITEM CELLS",
   Width::Int32, kAmmoRange,   548373, { 20, 1000000,    10}, &GameValues::ItemCells},       // 0x85E14
}};
// clang-format on

// Written by every save before the values, ending right in front of
// InitialArmor (file offsets 324772 to 324775).
inline constexpr long kSavePatchPosition = 324773;
inline constexpr std::array<std::uint8_t, 4> SavePatch{0x00, 0xC7, 0x45, 0x2E};

constexpr const ValueInfo& Info(ValueId id) { return kValueTable[static_cast<std::size_t>(id)]; }

// The row with this key, or none.
constexpr const ValueInfo* FindValue(std::string_view key) {
  for (const ValueInfo& value : kValueTable)
    if (value.key == key) return &value;
  return nullptr;
}

// Where load and save find each value, in the order they visit them:
// ascending position, which is not the panel's order.
struct ValueLocation {
  ValueId id;
  long position;  // 1-based
  std::size_t bytes;
  ValueField field;
};
namespace table_detail {
constexpr ValueLocation LocationOf(const ValueInfo& value) {
  return {value.id, value.position, value.Bytes(), value.field};
}
template <std::size_t... I>
constexpr std::array<ValueLocation, sizeof...(I)> InTableOrder(std::index_sequence<I...>) {
  return {LocationOf(kValueTable[I])...};
}
}  // namespace table_detail

inline constexpr std::array<ValueLocation, kValueCount> ValueLocations = [] {
  auto locations = table_detail::InTableOrder(std::make_index_sequence<kValueCount>{});
  for (std::size_t i = 1; i < kValueCount; ++i)
    for (std::size_t j = i; j > 0 && locations[j].position < locations[j - 1].position; --j)
      std::swap(locations[j], locations[j - 1]);
  return locations;
}();

constexpr GameValues PresetValues(Preset preset) {
  GameValues values;
  for (const ValueInfo& value : kValueTable) value.field.Set(values, value.presets[static_cast<std::size_t>(preset)]);
  return values;
}
inline constexpr std::array<GameValues, kPresetCount> ValuePresets{
    PresetValues(Preset::Default), PresetValues(Preset::Super), PresetValues(Preset::Tough)};

namespace table_checks {
constexpr bool RowsInIdOrder() {
  for (std::size_t i = 0; i < kValueCount; ++i)
    if (static_cast<std::size_t>(kValueTable[i].id) != i) return false;
  return true;
}
constexpr bool WidthsMatchFields() {
  for (const ValueInfo& value : kValueTable)
    if (value.width != value.field.FieldWidth()) return false;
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
// The patch first, then each item after the end of the one before.
constexpr bool FileItemsApart() {
  long end = kSavePatchPosition + static_cast<long>(SavePatch.size());
  for (const ValueLocation& location : ValueLocations) {
    if (location.position < end) return false;
    end = location.position + static_cast<long>(location.bytes);
  }
  return true;
}
static_assert(RowsInIdOrder());
static_assert(WidthsMatchFields());
static_assert(LabelsAreShaped());
static_assert(PresetsWithinRange());
static_assert(FileItemsApart());
}  // namespace table_checks

}  // namespace dv
