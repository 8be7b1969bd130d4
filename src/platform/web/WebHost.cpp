#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/PcPalette.h"
#include "platform/web/BrowserKeys.h"
#include "platform/web/ScreenText.h"
#include "sample/SampleFile.h"

// The page's side of the host: `Module.dv`, set up by the page for each run.
// clang-format off
EM_JS(void, dv_web_open, (), { Module.dv.open(); });
EM_JS(void, dv_web_draw, (const std::uint8_t* pixels, const int* spans, int count), {
  Module.dv.draw(HEAPU8, HEAP32, pixels, spans, count);
});
EM_JS(void, dv_web_cursor, (int column, int row, int visible, int halfBlock, int rgb), {
  Module.dv.cursor(column, row, visible, halfBlock, rgb);
});
EM_JS(void, dv_web_text, (const char* text, int length), { Module.dv.text(UTF8ToString(text, length)); });
EM_JS(void, dv_web_restore, (), { Module.dv.restore(); });
EM_JS(void, dv_web_bell, (), { Module.dv.bell(); });
EM_JS(int, dv_web_take_key, (), { return Module.dv.takeKey(); });
EM_JS(void, dv_web_discard, (), { Module.dv.discard(); });
EM_JS(void, dv_web_stdout, (const char* text, int length), { Module.dv.stdout(UTF8ToString(text, length)); });
EM_JS(void, dv_web_ended, (int code), { Module.dv.ended(code); });
EM_ASYNC_JS(void, dv_web_wait_key, (), { await Module.dv.waitForKey(); });
// clang-format on

// The page's key handler: the key an event gives (packed as code | scan << 8,
// -1 for none) and whether the browser keeps it. Also the page's key test.
extern "C" EMSCRIPTEN_KEEPALIVE int dv_web_key(const char* key, const char* code, int modifiers) {
  using namespace dv::web;
  BrowserKey e{key,
               code,
               (modifiers & mod::kCtrl) != 0,
               (modifiers & mod::kAlt) != 0,
               (modifiers & mod::kShift) != 0,
               (modifiers & mod::kMeta) != 0};
  // Tested first, since these events would also give a key below.
  if (LeftToBrowser(e)) return -2;
  auto k = KeyFromBrowser(e);
  // Character 0 with scan code 45 packs to 45 * 256 = 11520. The break key packs to 0, so only
  // negative values can mean no key.
  return k ? k->ch | k->scan << 8 : -1;
}

// The stand-in file for trying the page without the game, the bytes
// doomvalues-make-sample writes: copied into `out` when it has room for them;
// the length in any case.
extern "C" EMSCRIPTEN_KEEPALIVE int dv_web_sample(std::uint8_t* out, int room) {
  const std::vector<std::uint8_t> bytes = dv::sample::SampleFileBytes();
  const int length = static_cast<int>(bytes.size());
  if (out && room >= length) std::copy(bytes.begin(), bytes.end(), out);
  return length;
}

namespace dv::web {

bool WebHost::OpenScreen() {
  dv_web_open();
  // Makes the next Present send the full grid; otherwise a reopened screen would get only later
  // changes.
  painter_.Forget();
  open_ = true;
  return true;
}

void WebHost::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!open_) return;
  std::vector<int> spans;  // row, first and last column, for each span
  for (const RowSpan& s : painter_.Paint(cells)) spans.insert(spans.end(), {s.row, s.firstColumn, s.lastColumn});
  if (!spans.empty()) dv_web_draw(painter_.Pixels(), spans.data(), static_cast<int>(spans.size() / 3));
  const Cell under = cells[static_cast<std::size_t>(CellIndex(cursor.column, cursor.row))];
  dv_web_cursor(cursor.column, cursor.row, cursor.visible, cursor.shape == CursorShape::HalfBlock,
                static_cast<int>(kPcPalette[under.attr & 0x0F]));
  const std::string text = ScreenText(cells);
  dv_web_text(text.data(), static_cast<int>(text.size()));
}

void WebHost::RestoreScreen() {
  if (!open_) return;
  // A second call, such as the destructor's after an explicit restore, then returns early.
  open_ = false;
  dv_web_restore();
}

void WebHost::Bell() { dv_web_bell(); }

std::optional<Key> WebHost::TakeKey() {
  const int k = dv_web_take_key();
  if (k < 0) return std::nullopt;
  return Key{static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>(k >> 8)};
}

void WebHost::WaitForKey() { dv_web_wait_key(); }

void WebHost::DiscardTypeahead() { dv_web_discard(); }

// Suspends the program as the key wait does, so the browser can run meanwhile.
void WebHost::Pause(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }

void WebHost::WriteStdout(std::string_view text) { dv_web_stdout(text.data(), static_cast<int>(text.size())); }

void WebHost::ReportEnd(int code) { dv_web_ended(code); }

}  // namespace dv::web
