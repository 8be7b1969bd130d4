// Reading a patch for import: the four ports' readings side by side, a line
// at a time; the values as chocolate-doom takes them, or as the first port
// that applies a patch chocolate-doom refuses; a note where they part.
#include <algorithm>
#include <map>
#include <memory>

#include "patch/PatchText.h"
#include "patch/PortReading.h"
#include "patch/PortWords.h"

namespace dv::patch {

std::unique_ptr<PortReader> ReaderFor(Port port, std::string_view text) {
  switch (port) {
    case Port::Chocolate: return DosReader(text, false);
    case Port::Crispy: return DosReader(text, true);
    case Port::Dsda:
    case Port::Woof: break;
  }
  return BoomReader(text, port);
}

namespace {

// A patch that draws more notes than this is no patch to fix line by line.
constexpr std::size_t kMostNotes = 1000;

// What one port's reading sets, kept as it goes: the last value of each
// field and its line, and the first value that cannot be taken.
struct Values {
  std::array<std::optional<std::int64_t>, kPatchFields.size()> value{};
  std::array<int, kPatchFields.size()> line{};
  std::optional<PatchReading::Note> problem;
  bool any = false;

  void Take(const LineAct& a, int number) {
    if (a.act != Act::Sets || a.field < 0) return;
    if (!problem)
      if (std::optional<std::string> why = ValueProblem(a)) problem = PatchReading::Note{number, *why};
    const auto f = static_cast<std::size_t>(a.field);
    value[f] = a.number;
    line[f] = number;
    any = true;
  }
};

struct Noted {
  std::string text;
  bool valuesPart = false;
  std::array<bool, 4> includes{};  // the ports whose reading reads another patch here
};

// The four readings laid side by side, a line at a time: what each sets,
// and the notes on the lines where they part or that bear on the ten.
class SideBySide {
 public:
  explicit SideBySide(std::string_view text);

  std::array<std::unique_ptr<PortReader>, 4> readers;
  std::array<Values, 4> values;
  std::map<int, Noted> notes;
  std::size_t leftOut = 0;

 private:
  // A line read twice (in pieces, or again) gets one note, quoted once.
  void Note(int line, std::string_view raw, const std::string& words, bool valuesPart, bool again) {
    if (notes.size() >= kMostNotes && !notes.count(line)) {
      ++leftOut;
      return;
    }
    Noted& n = notes[line];
    n.text = WithNote(n.text, raw, words, again);
    n.valuesPart = n.valuesPart || valuesPart;
  }
};

SideBySide::SideBySide(std::string_view text) {
  std::array<LineAct, 4> next;
  std::array<bool, 4> more{};
  for (Port p : kPorts) {
    const auto i = static_cast<std::size_t>(p);
    readers[i] = ReaderFor(p, text);
    more[i] = readers[i]->Next(next[i]);
  }
  // A port that does not read a line has no reading of it.
  std::array<LineAct, 4> now;
  std::array<bool, 4> gone{};
  std::array<std::size_t, 4> lastRead;
  lastRead.fill(SIZE_MAX);
  while (std::find(more.begin(), more.end(), true) != more.end()) {
    std::size_t index = SIZE_MAX;
    for (std::size_t i = 0; i < 4; ++i)
      if (more[i]) index = std::min(index, next[i].index);
    Readings readings{};
    std::string_view raw;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!more[i] || next[i].index != index) continue;
      now[i] = next[i];
      readings[i] = &now[i];
      raw = now[i].raw;
      more[i] = readers[i]->Next(next[i]);
    }
    const int number = static_cast<int>(index + 1);
    bool valuesPart = false;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!readings[i]) continue;
      values[i].Take(now[i], number);
      valuesPart = valuesPart || (now[i].act == Act::Sets && now[i].field >= 0);
    }
    // Ports that read the line before, or stopped, are not said to skip it.
    std::array<bool, 4> silent = gone;
    bool again = false;
    for (std::size_t i = 0; i < 4; ++i) {
      again = again || (!readings[i] && lastRead[i] == index);
      silent[i] = silent[i] || lastRead[i] == index;
      if (readings[i]) lastRead[i] = index;
    }
    LineWords words = LineNote(readings, silent, again);
    if (!words.text.empty()) Note(number, raw, words.text, valuesPart && words.parted, again);
    if (auto n = notes.find(number); n != notes.end())
      for (std::size_t i = 0; i < 4; ++i)
        n->second.includes[i] = n->second.includes[i] || (readings[i] && now[i].act == Act::Include);
    for (std::size_t i = 0; i < 4; ++i)
      if (readings[i] && now[i].act == Act::Stops) gone[i] = true;
  }
}

}  // namespace

PatchReading ReadPatch(std::string_view text) {
  PatchReading r;
  auto refuse = [&r](int line, std::string why) {
    const auto ports = r.ports;
    r = PatchReading{};
    r.ports = ports;
    r.refusal = PatchReading::Note{line, std::move(why)};
    return r;
  };
  SideBySide side(text);
  auto& readers = side.readers;
  auto& values = side.values;
  auto& notes = side.notes;
  for (std::size_t i = 0; i < 4; ++i) {
    r.ports[i].stops = readers[i]->Refusal().act != Act::Quiet;
    for (std::size_t f = 0; f < kPatchFields.size(); ++f)
      r.ports[i].values[static_cast<std::size_t>(kPatchFields[f].value)] = values[i].value[f];
  }

  if (text.empty()) return refuse(0, EmptyWords());
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos)
    return refuse(0, CrOnlyWords());

  // Whose reading is taken: chocolate-doom's, or the first that applies it.
  std::optional<Port> taken;
  for (Port p : kPorts)
    if (!taken && readers[static_cast<std::size_t>(p)]->Refusal().act == Act::Quiet) taken = p;
  const LineAct& stop = readers[0]->Refusal();
  if (stop.act != Act::Quiet && taken) {
    Noted& n = notes[static_cast<int>(stop.index + 1)];
    n.text = TakenInsteadWords(n.text, stop.raw, *taken);
  }
  for (auto& [line, n] : notes) {
    if (taken && n.valuesPart) n.text += TakenWords(*taken);
    if (taken && n.includes[static_cast<std::size_t>(*taken)]) n.text += IncludeNotReadWords();
    r.notes.push_back({line, std::move(n.text)});
  }
  if (side.leftOut > 0) r.notes.push_back({0, MoreNotesWords(side.leftOut)});
  if (!taken) {
    r.refusal = PatchReading::Note{0, EveryPortStopsWords()};
    return r;
  }

  const Values& v = values[static_cast<std::size_t>(*taken)];
  r.port = static_cast<int>(*taken);
  if (v.problem) return refuse(v.problem->line, v.problem->text);
  if (!v.any) {
    if (*taken != Port::Chocolate && readers[0]->Refusal().reason == Reason::NoHeader)
      return refuse(0, NotAPatchWords());
    r.refusal = PatchReading::Note{0, NoValuesWords(!r.notes.empty())};
    return r;
  }
  for (std::size_t f = 0; f < kPatchFields.size(); ++f) {
    if (!v.value[f]) continue;
    r.values[static_cast<std::size_t>(kPatchFields[f].value)] = static_cast<std::int32_t>(*v.value[f]);
    r.taken.push_back(v.line[f]);
  }
  std::sort(r.taken.begin(), r.taken.end());
  r.taken.erase(std::unique(r.taken.begin(), r.taken.end()), r.taken.end());
  return r;
}

}  // namespace dv::patch
