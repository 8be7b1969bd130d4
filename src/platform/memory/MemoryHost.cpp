/*
 * Plays a scripted run: key batches queue in batches_, WaitForKey moves one into waiting_, and
 * TakeKey drains that without ever fetching more. Present keeps a second copy of the picture in
 * current_, which each wait may record in frames.
 */
#include "platform/memory/MemoryHost.h"

namespace dv {

void MemoryHost::Type(std::string_view text) {
  std::deque<Key> batch;
  for (char c : text) batch.push_back(Key{static_cast<std::uint8_t>(c), 0});
  batches_.push_back(std::move(batch));
}

void MemoryHost::Press(Key key) { batches_.push_back({key}); }

void MemoryHost::PressAll(std::vector<Key> keys) { batches_.emplace_back(keys.begin(), keys.end()); }

bool MemoryHost::OpenScreen() {
  if (!can80x50) return false;
  open_ = true;
  ++opens;
  shown.fill(Cell{' ', 0x07});
  return true;
}

void MemoryHost::Present(const CellGrid& cells, const CursorView& view) {
  shown = cells;
  cursor = view;
  current_ = Frame{cells, view};
}

void MemoryHost::RestoreScreen() {
  ++restores;
  // Only the shown cells are blanked; current_ stays, so a wait after this still records the last
  // frame presented.
  if (open_) shown.fill(Cell{' ', 0x07});
  open_ = false;
  cursor = CursorView{};
}

std::optional<Key> MemoryHost::TakeKey() {
  if (waiting_.empty()) return std::nullopt;
  Key key = waiting_.front();
  waiting_.pop_front();
  return key;
}

void MemoryHost::WaitForKey() {
  ++waits;
  cursorAtWaits.push_back(cursor.visible);
  if (recordFrames) frames.push_back(current_);
  // Loops because a batch can be empty, as Type("") makes one; such a batch is passed over. Keys
  // already waiting let the call return without taking a batch.
  while (waiting_.empty()) {
    if (batches_.empty()) throw HostInterrupted{1};
    waiting_ = std::move(batches_.front());
    batches_.pop_front();
  }
}

void MemoryHost::DiscardTypeahead() { waiting_.clear(); }

std::string MemoryHost::Row(int row) const {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text.push_back(static_cast<char>(shown[CellIndex(c, row)].ch));
  return text;
}

std::size_t MemoryHost::KeysLeft() const {
  std::size_t n = waiting_.size();
  for (const auto& b : batches_) n += b.size();
  return n;
}

}  // namespace dv
