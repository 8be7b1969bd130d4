// The patch as chocolate-doom reads it (deh_main.c's DEH_ParseContext and a
// start and line handler per section, deh_*.c), and crispy-doom, which keeps
// that code with its own changes: no refusal for a missing header, the BEX
// sections, the line a BEX section does not know read again by it, long
// texts and cheats always allowed, no frame overflow.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

// deh_io.c: CR LF read as LF, NUL bytes left out.
class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}

  int Get() {
    if (pos_ >= text_.size()) return -1;
    char c = text_[pos_++];
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') c = text_[pos_++];
    if (c == '\n') ++newlines_;
    return static_cast<unsigned char>(c);
  }

  // DEH_ReadLine: false at the end of the text. The line is a view of the
  // text, or of `buffer` when bytes had to be left out of it: NUL bytes,
  // and in [STRINGS] (`extended`) a backslash before a line end, which
  // joins the next line without its indentation, or before "n", a line feed.
  bool Line(LineAct& a, std::string_view& line, std::string& buffer, bool extended) {
    if (pos_ >= text_.size()) return false;
    a.index = newlines_;
    const std::size_t start = pos_;
    std::size_t lf = text_.find('\n', pos_);
    std::size_t end = lf == std::string_view::npos ? text_.size() : lf;
    line = text_.substr(pos_, end - pos_);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool nul = line.find('\0') != std::string_view::npos;
    if (nul || (extended && line.find('\\') != std::string_view::npos)) {
      Slow(buffer, extended);
      line = buffer;
      a.hadNul = nul && !line.empty();
      end = pos_ == 0 ? 0 : pos_ - (text_[pos_ - 1] == '\n');
    } else {
      pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
      if (lf != std::string_view::npos) ++newlines_;
    }
    a.raw = text_.substr(start, end - start);
    if (!a.raw.empty() && a.raw.back() == '\r' && end < text_.size()) a.raw.remove_suffix(1);
    return true;
  }

  // The line a character at a time, as DEH_ReadLine reads it.
  void Slow(std::string& buffer, bool extended) {
    buffer.clear();
    bool escaped = false;
    for (;;) {
      int c = Get();
      if (extended && c == '\\') {
        c = Get();
        if (c == 'n') {
          buffer += '\n';
          continue;
        }
        if (c == '\n') {
          escaped = true;
          continue;
        }
      }
      if (escaped && c >= 0 && IsSpace(static_cast<char>(c)) && c != '\n') continue;
      escaped = false;
      if (c == '\n' || c < 0) return;
      if (c != 0) buffer += static_cast<char>(c);
    }
  }

  // crispy-doom's DEH_SaveLineStart and DEH_RestoreLineStart.
  void Save() { saved_ = {pos_, newlines_}; }
  void Restore() { std::tie(pos_, newlines_) = saved_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t newlines_ = 0;
  std::pair<std::size_t, std::size_t> saved_{0, 0};
};

// sscanf(line, "<word> %i"): the exact word, blanks, a number.
Scanned NumberAfter(std::string_view line, std::string_view word) {
  if (line.substr(0, word.size()) != word) return {};
  Scanned n = ScanInteger(line.substr(word.size()), 0);
  n.end += word.size();
  return n;
}

// DEH_ParseAssignment: split at the first "=", both sides trimmed.
bool Assignment(std::string_view line, std::string_view& name, std::string_view& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  name = TrimSpace(line.substr(0, eq));
  value = TrimSpace(line.substr(eq + 1));
  return true;
}

class Dos;
using Handler = void (Dos::*)(std::string_view line, LineAct& a);

struct Section {
  std::string_view name;
  BlockKind kind;
  Handler start;
  Handler line;
  bool crispyOnly;
};

class Dos : public PortReader {
 public:
  Dos(std::string_view text, bool crispy) : in_(text), crispy_(crispy), longStrings_(crispy), longCheats_(crispy) {}
  bool Next(LineAct& a) override;

  // A handler per section, as the ports keep them.
  void AmmoStart(std::string_view line, LineAct& a);  // deh_ammo.c
  void AmmoLine(std::string_view line, LineAct& a);
  void MiscLine(std::string_view line, LineAct& a);    // deh_misc.c
  void TextStart(std::string_view line, LineAct& a);   // deh_text.c
  void CheatLine(std::string_view line, LineAct& a);   // deh_cheat.c
  void FrameStart(std::string_view line, LineAct& a);  // deh_frame.c
  void FrameLine(std::string_view line, LineAct& a);
  void SoundStart(std::string_view line, LineAct& a);  // deh_sound.c
  void SoundLine(std::string_view line, LineAct& a);
  void InclStart(std::string_view line, LineAct& a);   // crispy-doom's deh_bexincl.c
  void OtherStart(std::string_view line, LineAct& a);  // Thing, Weapon, Pointer and BEX: none of the ten
  void OtherLine(std::string_view line, LineAct& a);

 private:
  bool Header(LineAct& a);
  void Comment(std::string_view line);
  void Stop(LineAct& a, Reason why);
  std::string& Buffer() {
    flip_ = !flip_;
    return lines_[flip_ ? 1 : 0];
  }

  Input in_;
  const bool crispy_;
  bool longStrings_, longCheats_, extendedStrings_ = false;
  bool started_ = false, stopped_ = false;
  // For lines with NUL bytes left out: two, so that a reading stays good
  // while the next line is read.
  std::array<std::string, 2> lines_;
  bool flip_ = false;
  const Section* section_ = nullptr;
  const Section* previous_ = nullptr;  // crispy-doom: the BEX section a blank line ended
  Block block_;
  bool tagged_ = false;  // the section's start found what its lines change
  int number_ = 0;       // Frame and Sound: the number
};

constexpr int kNumStates = 967;  // chocolate-doom's states[]: the last one overflows in DOS
constexpr int kMaxCheat = 25;    // m_cheat.h's MAX_CHEAT_LEN

constexpr Section kSections[] = {
    {"Ammo", BlockKind::Ammo, &Dos::AmmoStart, &Dos::AmmoLine, false},
    {"Cheat", BlockKind::Cheat, &Dos::OtherStart, &Dos::CheatLine, false},
    {"Frame", BlockKind::Frame, &Dos::FrameStart, &Dos::FrameLine, false},
    {"Misc", BlockKind::Misc, &Dos::OtherStart, &Dos::MiscLine, false},
    {"Pointer", BlockKind::Other, &Dos::OtherStart, &Dos::OtherLine, false},
    {"Sound", BlockKind::Sound, &Dos::SoundStart, &Dos::SoundLine, false},
    {"Text", BlockKind::Text, &Dos::TextStart, &Dos::OtherLine, false},
    {"Thing", BlockKind::Other, &Dos::OtherStart, &Dos::OtherLine, false},
    {"Weapon", BlockKind::Other, &Dos::OtherStart, &Dos::OtherLine, false},
    {"[STRINGS]", BlockKind::Bex, &Dos::OtherStart, &Dos::OtherLine, false},
    {"[PARS]", BlockKind::Bex, &Dos::OtherStart, &Dos::OtherLine, true},
    {"[CODEPTR]", BlockKind::Bex, &Dos::OtherStart, &Dos::OtherLine, true},
    {"INCLUDE", BlockKind::Include, &Dos::InclStart, &Dos::OtherLine, true},
};

bool Dos::Header(LineAct& a) {
  started_ = true;
  in_.Save();
  std::string_view line;
  if (!in_.Line(a, line, Buffer(), false)) {
    if (!crispy_) Stop(a, Reason::NoHeader);
    return false;
  }
  if (std::find(kPatchSignatures.begin(), kPatchSignatures.end(), line) != kPatchSignatures.end()) return true;
  if (crispy_) {
    // It says so and reads the line again as any other.
    in_.Restore();
    flip_ = !flip_;
    return Next(a);
  }
  Stop(a, Reason::NoHeader);
  return true;
}

void Dos::Stop(LineAct& a, Reason why) {
  a.act = Act::Stops;
  a.reason = why;
  stopped_ = true;
  if (refusal_.act == Act::Quiet) refusal_ = a;
}

void Dos::Comment(std::string_view line) {
  if (line.find("*allow-long-strings*") != std::string_view::npos) longStrings_ = true;
  if (line.find("*allow-long-cheats*") != std::string_view::npos) longCheats_ = true;
  if (line.find("*allow-extended-strings*") != std::string_view::npos) extendedStrings_ = true;
}

bool Dos::Next(LineAct& a) {
  a = LineAct{};
  if (!started_) return Header(a);
  if (stopped_) return false;
  in_.Save();
  std::string_view line;
  const bool extended = section_ && section_->name == "[STRINGS]";
  if (!in_.Line(a, line, Buffer(), extended)) return false;
  a.line = line;
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  if (!line.empty() && line.front() == '#') {
    Comment(line);
    return true;
  }
  if (TrimSpace(line).empty()) {
    if (section_) {
      a.act = Act::Ends;
      a.block = block_;
      if (crispy_) previous_ = section_->name.front() == '[' ? section_ : nullptr;
    }
    section_ = nullptr;
    return true;
  }
  if (section_) {
    a.block = block_;
    (this->*section_->line)(line, a);
    return true;
  }
  // Possibly the start of a section: its name is the first word.
  std::string_view word = line.substr(0, std::min<std::size_t>(line.find_first_of(" \t\n\v\f\r"), 19));
  for (const Section& s : kSections) {
    if (s.crispyOnly && !crispy_) continue;
    if (s.name == "[STRINGS]" && !crispy_ && !extendedStrings_) continue;
    if (!SameIgnoringCase(s.name, word)) continue;
    section_ = &s;
    block_ = Block{s.kind, 0, TrimSpace(a.raw)};
    tagged_ = true;
    a.act = Act::Opens;
    a.block = block_;
    (this->*s.start)(line, a);
    block_ = a.block;
    return true;
  }
  if (previous_) {
    // crispy-doom: the line again, by the BEX section before.
    in_.Restore();
    flip_ = !flip_;
    section_ = previous_;
    previous_ = nullptr;
    return Next(a);
  }
  if (line.find('=') != std::string_view::npos && !StartsIgnoringCase(line, "Doom version") &&
      !StartsIgnoringCase(line, "Patch format")) {
    a.act = Act::Drops;
    a.reason = Reason::OutsideBlock;
  }
  return true;
}

void Dos::OtherStart(std::string_view, LineAct&) {}

void Dos::OtherLine(std::string_view, LineAct& a) { a.reason = Reason::OtherBlock; }

void Dos::AmmoStart(std::string_view line, LineAct& a) {
  Scanned n = NumberAfter(line, "Ammo");
  a.block.ammo = static_cast<int>(std::clamp<std::int64_t>(n.value, -(1 << 20), 1 << 20));
  a.base = n.base;
  tagged_ = false;
  a.act = Act::Skips;
  if (!n.ok) {
    a.reason = Reason::AmmoSpelling;
  } else if (n.value < 0 || n.value >= static_cast<std::int64_t>(kAmmoNames.size())) {
    a.reason = Reason::NoSuchAmmo;
  } else {
    a.act = Act::Opens;
    tagged_ = true;
  }
}

void Dos::AmmoLine(std::string_view line, LineAct& a) {
  if (!tagged_) {
    a.act = Act::Drops;
    a.reason = Reason::SkippedBlock;
    return;
  }
  MiscLine(line, a);
}

// Misc's and Ammo's fields: every value through atoi.
void Dos::MiscLine(std::string_view line, LineAct& a) {
  std::string_view name, value;
  if (!Assignment(line, name, value)) {
    a.act = Act::Drops;
    a.reason = Reason::NoEquals;
    return;
  }
  a.name = name;
  a.field = FieldIndex(block_.kind, block_.ammo, name);
  if (a.field < 0 && !(block_.kind == BlockKind::Misc && OtherMiscField(name))) {
    a.act = Act::Drops;
    a.reason = Reason::NoSuchField;
    return;
  }
  Scanned n = Atoi(value);
  a.value = value;
  a.act = Act::Sets;
  a.number = n.value;
  a.digit = n.ok;
  a.rest = TrimSpace(value.substr(n.end));
  if (a.field < 0) a.reason = Reason::NotOneOfTen;
}

// The longest replacement the DOS game has room for.
int LongestText(std::int64_t fromLength) {
  std::int64_t n = std::clamp<std::int64_t>(fromLength, 0, 1 << 30) + 1;
  n += (4 - n % 4) % 4;
  return static_cast<int>(n - 1);
}

void Dos::TextStart(std::string_view line, LineAct& a) {
  Scanned from = NumberAfter(line, "Text");
  Scanned to = from.ok ? ScanInteger(line.substr(from.end), 0) : Scanned{};
  if (!from.ok || !to.ok) return;
  if (!longStrings_ && to.value > LongestText(from.value)) return Stop(a, Reason::LongText);
  // The old and the new text follow as raw characters.
  for (std::int64_t left = std::max<std::int64_t>(from.value, 0) + std::max<std::int64_t>(to.value, 0);
       left > 0 && in_.Get() >= 0; --left) {
  }
}

void Dos::CheatLine(std::string_view line, LineAct& a) {
  a.reason = Reason::OtherBlock;
  std::string_view name, value;
  if (!Assignment(line, name, value)) return;
  // The cheats and the characters their parameters take, as deh_cheat.c and
  // m_cheat.h keep them.
  static constexpr std::pair<std::string_view, int> kCheats[] = {
      {"Change music", 2},    {"Chainsaw", 0},      {"God mode", 0},         {"Ammo & Keys", 0}, {"Ammo", 0},
      {"No Clipping 1", 0},   {"No Clipping 2", 0}, {"Invincibility", 0},    {"Berserk", 0},     {"Invisibility", 0},
      {"Radiation Suit", 0},  {"Auto-map", 0},      {"Lite-Amp Goggles", 0}, {"BEHOLD menu", 0}, {"Level Warp", 2},
      {"Player Position", 0}, {"Map cheat", 0}};
  for (const auto& [cheat, parameters] : kCheats) {
    if (!SameIgnoringCase(cheat, name)) continue;
    // Without the long-cheats comment chocolate-doom cuts the cheat at its
    // original length and never meets the absolute limit.
    std::size_t length = std::min(value.find('\xff'), value.size());
    if (longCheats_ && length >= static_cast<std::size_t>(kMaxCheat - parameters)) Stop(a, Reason::LongCheat);
    return;
  }
}

void Dos::FrameStart(std::string_view line, LineAct&) {
  Scanned n = NumberAfter(line, "Frame");
  tagged_ = n.ok && n.value >= 0;
  number_ = static_cast<int>(std::clamp<std::int64_t>(n.value, -1, 1 << 20));
}

void Dos::FrameLine(std::string_view line, LineAct& a) {
  a.reason = Reason::OtherBlock;
  std::string_view name, value;
  if (crispy_ || !tagged_ || number_ != kNumStates - 1 || !Assignment(line, name, value)) return;
  static constexpr std::string_view kOverflowing[] = {"Duration", "Codep frame", "Next frame", "Unknown 1",
                                                      "Unknown 2"};
  for (std::string_view f : kOverflowing)
    if (SameIgnoringCase(f, name)) return;
  a.name = name;
  Stop(a, Reason::FrameOverflow);
}

void Dos::SoundStart(std::string_view line, LineAct&) {
  Scanned n = NumberAfter(line, "Sound");
  tagged_ = n.ok && n.value >= 0 && n.value < (crispy_ ? 131 : 109);  // NUMSFX
}

// "Zero 1" is the sound's link, a pointer: 8 bytes on a 64-bit build, which
// the field setter has no case for.
void Dos::SoundLine(std::string_view line, LineAct& a) {
  a.reason = Reason::OtherBlock;
  std::string_view name, value;
  if (tagged_ && Assignment(line, name, value) && SameIgnoringCase(name, "Zero 1")) Stop(a, Reason::SoundPointer);
}

void Dos::InclStart(std::string_view line, LineAct& a) {
  // The word is matched in any case, the directive's in upper case only;
  // either way the lines up to a blank line are the section's.
  if (line.substr(0, 8) == "INCLUDE " && !TrimSpace(line.substr(8)).empty()) a.act = Act::Include;
}

}  // namespace

std::unique_ptr<PortReader> DosReader(std::string_view text, bool crispy) {
  return std::make_unique<Dos>(text, crispy);
}

}  // namespace dv::patch
