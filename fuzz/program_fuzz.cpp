// The whole program on the memory host, driven by an arbitrary key stream, on
// a real DOOM.EXE in a scratch directory. After every run the file is either
// untouched, or holds exactly the values the panel last showed with the fixed
// bytes in place, and nothing else in it has changed. The run ends with 0, 255
// or 129 (keys ran out) and leaves the screen and break key restored.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/Commands.h"
#include "model/GameValues.h"
#include "platform/memory/MemoryHost.h"
#include "program/Program.h"
#include "sample/SampleFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSampleSize = 548380;
constexpr std::size_t kMaxKeys = 600;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "program invariant broken: %s\n", what);
  std::abort();
}

void Put(Bytes& file, std::size_t offset, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    file[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The stand-in game file, as doomvalues-make-sample writes it.
const Bytes& Sample() {
  static const Bytes bytes = dv::sample::SampleFileBytes();
  return bytes;
}

// The scratch DOOM.EXE. Writes to it are watched, so that a run that wrote
// nothing needs no read-back and the next run no rewrite.
struct Scratch {
  std::string dir;
  std::string file;
  Bytes onDisk;  // what the file holds now, as last read or written
  bool known = false;
  int watch = -1;

  Scratch() {
    std::string templ = (std::filesystem::temp_directory_path() / "dvfuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) Fail("mkdtemp");
    dir = templ;
    file = dir + "/DOOM.EXE";
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(),
                                       IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB) < 0)
      Fail("inotify");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // True when anything in the directory changed since the last call.
  bool Touched() {
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    while (::read(watch, buffer, sizeof buffer) > 0) any = true;
    return any;
  }

  void Reset(const Bytes& bytes) {
    if (known && onDisk.size() == bytes.size() && onDisk == bytes) return;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("create DOOM.EXE");
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) Fail("write DOOM.EXE");
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    onDisk = bytes;
    known = true;
    Touched();
  }

  Bytes Read() {
    Bytes bytes;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("DOOM.EXE gone after the run");
    std::uint8_t buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) Fail("read DOOM.EXE");
      if (n == 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    onDisk = bytes;
    known = true;
    return bytes;
  }
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// The eleven numbers of a shown panel, in panel order; nullopt when the frame
// does not show the panel.
using PanelValues = std::array<std::int64_t, 11>;

std::optional<PanelValues> ParsePanel(const dv::CellGrid& cells) {
  auto text = [&](int row, int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s.push_back(static_cast<char>(cells[dv::CellIndex(c, row)].ch));
    return s;
  };
  if (text(2, 2, 17) != "INITIAL ARMOR  :" || text(12, 2, 17) != "ITEM CELLS     :") return std::nullopt;
  PanelValues values{};
  for (int k = 1; k <= 11; ++k) {
    std::string field = text(1 + k, 19, 30);
    if (field[0] != ' ' && field[0] != '-') Fail("panel value without its sign position");
    std::size_t end = 1;
    std::int64_t magnitude = 0;
    while (end < field.size() && field[end] >= '0' && field[end] <= '9') {
      magnitude = magnitude * 10 + (field[end] - '0');
      ++end;
    }
    if (end == 1) Fail("panel value without digits");
    for (std::size_t i = end; i < field.size(); ++i)
      if (field[i] != ' ') Fail("panel value followed by something other than blanks");
    values[static_cast<std::size_t>(k - 1)] = field[0] == '-' ? -magnitude : magnitude;
  }
  return values;
}

// The memory host, remembering the values of the last frame that showed the
// panel when the program waited (the frame a person saw last).
class WatchingHost final : public dv::Host {
 public:
  dv::MemoryHost inner;
  std::optional<PanelValues> presented;
  std::optional<PanelValues> lastShown;

  bool OpenScreen() override { return inner.OpenScreen(); }
  void Present(const dv::CellGrid& cells, const dv::CursorView& cursor) override {
    inner.Present(cells, cursor);
    presented = ParsePanel(cells);
  }
  void RestoreScreen() override { inner.RestoreScreen(); }
  bool ScreenOpen() const override { return inner.ScreenOpen(); }
  void Bell() override { inner.Bell(); }
  std::optional<dv::Key> TakeKey() override { return inner.TakeKey(); }
  void WaitForKey() override {
    if (presented) lastShown = presented;
    inner.WaitForKey();
  }
  void DiscardTypeahead() override { inner.DiscardTypeahead(); }
  void Pause(int milliseconds) override { inner.Pause(milliseconds); }
  bool StdinIsConsole() const override { return inner.StdinIsConsole(); }
  bool StdoutIsConsole() const override { return inner.StdoutIsConsole(); }
  void WriteStdout(std::string_view text) override { inner.WriteStdout(text); }
  void DisableBreak() override { inner.DisableBreak(); }
  void RestoreBreak() override { inner.RestoreBreak(); }
};

// Keys a person would use here, so that short inputs reach deep screens.
constexpr std::array<dv::Key, 40> kKeys{{
    {0, 72},  {0, 80},  {13, 0},  {27, 0},  {'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}, {'4', 0}, {'5', 0},
    {'6', 0}, {'7', 0}, {'8', 0}, {'9', 0}, {8, 0},   {'-', 0}, {'.', 0}, {'H', 0}, {'P', 0}, {0, 75},
    {0, 77},  {0, 71},  {0, 79},  {0, 83},  {0, 82},  {3, 0},   {'E', 0}, {' ', 0}, {'+', 0}, {'h', 0},
    {9, 0},   {0, 59},  {0, 0},   {'a', 0}, {',', 0}, {'D', 0}, {'e', 0}, {0, 73},  {0, 81},  {'&', 0},
}};

constexpr std::uint8_t kBatchEnd = 0xFF;
constexpr std::uint8_t kExtended = 0xFE;
constexpr std::uint8_t kOrdinary = 0xFD;

// Field offsets in panel order (armour, health, initial bullets, then each
// kind's maximum and per-item amount: bullets, shells, rockets, cells).
constexpr std::array<std::pair<std::size_t, int>, 11> kPanelItems{{
    {324776, 2},
    {324783, 2},
    {324820, 4},
    {548348, 4},
    {548364, 4},
    {548352, 4},
    {548368, 4},
    {548360, 4},
    {548376, 4},
    {548356, 4},
    {548372, 4},
}};

bool InEntryRange(std::size_t item, std::int64_t v) { return v >= 0 && v <= (item < 2 ? 200 : 1000000); }

// The file the save must leave: the one before, lengthened with zeros where
// needed, with the fixed bytes and the values at their places.
Bytes Saved(const Bytes& before, const PanelValues& values) {
  Bytes want = before;
  if (want.size() < kSampleSize) want.resize(kSampleSize, 0);
  for (std::size_t i = 0; i < dv::kFixedBytes.size(); ++i) want[324772 + i] = dv::kFixedBytes[i];
  for (std::size_t k = 0; k < kPanelItems.size(); ++k)
    Put(want, kPanelItems[k].first, static_cast<std::uint32_t>(values[k]), kPanelItems[k].second);
  return want;
}

PanelValues ValuesIn(const Bytes& file) {
  PanelValues values{};
  for (std::size_t k = 0; k < kPanelItems.size(); ++k) {
    auto [offset, count] = kPanelItems[k];
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
      v |= static_cast<std::uint32_t>(file.at(offset + static_cast<std::size_t>(i))) << (8 * i);
    values[k] = count == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Scratch& scratch = TheScratch();

  // The file: usually the sample, sometimes with arbitrary item bytes (any
  // value, negative ones too), cut short or empty.
  Bytes original;
  const int shape = in.ConsumeIntegralInRange(0, 15);
  if (shape < 11) {
    original = Sample();
  } else if (shape < 13) {
    original = Sample();
    for (auto [offset, count] : kPanelItems)
      for (int i = 0; i < count; ++i)
        original[offset + static_cast<std::size_t>(i)] = in.ConsumeIntegral<std::uint8_t>();
  } else if (shape < 15) {
    original = Sample();
    std::size_t cut = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(324770, 324830)
                                       : in.ConsumeIntegralInRange<std::size_t>(548340, kSampleSize);
    original.resize(cut);
  }
  scratch.Reset(original);

  WatchingHost host;
  host.inner.recordFrames = false;
  const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
  host.inner.can80x50 = (flags & 0x1F) != 0;
  host.inner.stdinConsole = (flags & 0x20) == 0;
  host.inner.stdoutConsole = (flags & 0x40) == 0;
  // One key per batch unless typed ahead: then what the user saw last need
  // not be what is saved, and only the weaker checks apply.
  const bool typeAhead = (flags & 0x80) != 0;

  std::vector<dv::Key> batch;
  std::size_t keys = 0;
  auto flush = [&] {
    if (!batch.empty()) host.inner.PressAll(batch);
    batch.clear();
  };
  while (in.remaining_bytes() > 0 && keys < kMaxKeys) {
    std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
    dv::Key key;
    if (b == kBatchEnd) {
      flush();
      continue;
    } else if (b == kExtended) {
      key = {0, in.ConsumeIntegral<std::uint8_t>()};
    } else if (b == kOrdinary) {
      key = {in.ConsumeIntegral<std::uint8_t>(), 0};
    } else {
      key = kKeys[b % kKeys.size()];
    }
    batch.push_back(key);
    ++keys;
    if (!typeAhead) flush();
  }
  flush();

  const int code = dv::RunProgram(host, scratch.dir);

  if (code != 0 && code != 255 && code != 129) Fail("exit code other than 0, 255 or 129");
  if (code == 255 && host.inner.can80x50) Fail("fatal end although nothing failed");
  if (host.inner.ScreenOpen()) Fail("screen left open");
  if (host.inner.breakDisabled) Fail("break key left disabled");

  if (!scratch.Touched()) return 0;  // nothing written: the file is as it was
  const Bytes after = scratch.Read();
  if (after == original) return 0;
  if (!host.inner.can80x50) Fail("file changed although the screen never opened");
  if (code != 0) Fail("file changed by a run that did not end normally");
  if (after.size() != std::max(original.size(), kSampleSize)) Fail("file size after the save");
  const PanelValues saved = ValuesIn(after);
  if (after != Saved(original, saved)) Fail("save wrote outside its twelve items or left out the fixed bytes");
  if (!typeAhead) {
    if (!host.lastShown) Fail("saved without the panel ever shown");
    if (saved != *host.lastShown) Fail("saved values differ from the panel shown last");
  } else {
    // Each value is one the user could have set: the loaded one, or one in
    // the entry range (which holds every preset too).
    Bytes padded = original;
    padded.resize(std::max(padded.size(), kSampleSize), 0);
    const PanelValues loaded = ValuesIn(padded);
    for (std::size_t k = 0; k < saved.size(); ++k)
      if (saved[k] != loaded[k] && !InEntryRange(k, saved[k])) Fail("saved a value nobody could set");
  }
  return 0;
}
