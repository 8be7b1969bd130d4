// Arbitrary bytes as a patch: the reading must neither crash nor take a value
// outside the editor's range nor quote a byte a terminal would act on, and
// what it takes must survive a write and a second reading unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "patch/PatchEscape.h"
#include "patch/PatchText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dv::patch;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  PatchReading r = ReadPatch(text);
  for (const auto& note : r.notes)
    if (note.line < 0 || Escaped(note.text) != note.text) std::abort();
  if (r.refusal) {
    if (r.refusal->line < 0 || Escaped(r.refusal->text) != r.refusal->text) std::abort();
    for (const auto& v : r.values)
      if (v) std::abort();
    return 0;
  }
  for (const dv::ValueInfo& row : dv::kValueTable)
    if (const auto& v = r.values[static_cast<std::size_t>(row.id)]; v && (*v < row.range.min || *v > row.range.max))
      std::abort();

  dv::GameValues values = Applied(r, dv::GameValues{});
  PatchReading again = ReadPatch(WritePatch(values, text.substr(0, 40), "1"));
  const bool setsAny = std::any_of(r.values.begin() + 1, r.values.end(), [](const auto& v) { return v.has_value(); });
  if (!setsAny || again.refusal || !again.notes.empty()) std::abort();
  if (Applied(again, dv::GameValues{}) != values) std::abort();
  return 0;
}
