// Arbitrary bytes as a patch: the reading must neither crash nor take a value
// outside the editor's range, and what it takes must survive a write and a
// second reading unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "patch/PatchText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dv::patch;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  PatchReading r = ReadPatch(text);
  if (r.refusal) {
    if (r.refusal->line < 1) std::abort();
    for (const auto& v : r.values)
      if (v) std::abort();
    return 0;
  }
  for (const dv::ValueInfo& row : dv::kValueTable)
    if (const auto& v = r.values[static_cast<std::size_t>(row.id)]; v && (*v < row.range.min || *v > row.range.max))
      std::abort();
  for (const auto& note : r.ignored)
    if (note.line < 2) std::abort();

  dv::GameValues values = Applied(r, dv::GameValues{});
  PatchReading again = ReadPatch(WritePatch(values, text.substr(0, 40), "1"));
  if (again.refusal || !again.ignored.empty()) std::abort();
  if (Applied(again, dv::GameValues{}) != values) std::abort();
  return 0;
}
