/*
 * Gets and sets one game value by its id through its table row; a null field16 sends both to
 * field32.
 */
#include "patch/PatchTable.h"

namespace dv::patch {

const ValueRow& RowOf(ValueId id) {
  for (const ValueRow& row : kValueRows)
    if (row.id == id) return row;
  return kValueRows.front();  // every id has a row
}

std::int32_t Get(const GameValues& values, ValueId id) {
  const ValueRow& row = RowOf(id);
  return row.field16 ? values.*row.field16 : values.*row.field32;
}

void Set(GameValues& values, ValueId id, std::int32_t value) {
  const ValueRow& row = RowOf(id);
  // The cast keeps 16 bits, so callers must stay in range.
  if (row.field16)
    values.*row.field16 = static_cast<std::int16_t>(value);
  else
    values.*row.field32 = value;
}

}  // namespace dv::patch
