// The patch as chocolate-doom reads it: its own line reader (CR LF made LF,
// NUL bytes left out), a block only after a blank line, the block's name
// matched ignoring case but Ammo's and Text's numbers after the exact word,
// and every value through atoi.
#include <string>

#include "patch/PatchEscape.h"
#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

constexpr std::string_view kOtherBlocks[] = {"Cheat", "Frame", "Pointer", "Sound", "Thing", "Weapon"};

class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}

  // One character, CR LF read as LF; -1 at the end.
  int Get() {
    if (pos_ >= text_.size()) return -1;
    char c = text_[pos_++];
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') c = text_[pos_++];
    if (c == '\n') ++newlines_;
    return static_cast<unsigned char>(c);
  }

  // The next line without its end; false at the end of the text.
  bool Line(std::string& line, std::size_t& index, bool& hadNul) {
    index = newlines_;
    line.clear();
    bool nul = false;
    for (;;) {
      int c = Get();
      if (c < 0 && line.empty() && !nul) return false;
      if (c < 0 || c == '\n') break;
      if (c == 0) {
        nul = true;
        continue;
      }
      line += static_cast<char>(c);
    }
    hadNul = nul && !line.empty();
    return true;
  }

  void Restart() { pos_ = newlines_ = 0; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t newlines_ = 0;
};

// sscanf(line, "<word> %i"): the exact word, blanks, a number.
Scanned NumberAfter(std::string_view line, std::string_view word) {
  if (line.substr(0, word.size()) != word) return {};
  Scanned n = ScanInteger(line.substr(word.size()), 0);
  n.end += word.size();
  return n;
}

// The longest replacement the DOS game has room for.
int LongestText(int fromLength) {
  int n = fromLength + 1;
  n += (4 - n % 4) % 4;
  return n - 1;
}

enum class Section { None, Misc, Ammo, Skipped, Other };

}  // namespace

PortReading ReadAsChocolate(std::string_view text) {
  PortReading r;
  r.lines.resize(LineCount(text));
  Input in(text);
  std::string raw;
  std::size_t index = 0;
  bool hadNul = false;

  bool signed_ = false;
  if (in.Line(raw, index, hadNul))
    for (std::string_view s : kSignatures) signed_ = signed_ || raw == s;
  if (!signed_) {
    r.refusal = "its first line is not \"" + std::string(kSignatures[1]) + "\"";
    in.Restart();  // crispy-doom reads that line again as any other
  }
  if (signed_) r.lines[0].why = "the header";

  Section section = Section::None;
  int ammo = 0;
  std::string label;
  bool extendedStrings = false;
  while (in.Line(raw, index, hadNul)) {
    LineAct& a = r.lines.at(index);
    a.hadNul = hadNul;
    std::string_view line = raw;
    while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '#') {
      if (line.find("*allow-extended-strings*") != std::string_view::npos) extendedStrings = true;
      continue;
    }
    if (TrimSpace(line).empty()) {
      if (section != Section::None) {
        a.act = Act::Ends;
        a.block = section == Section::Misc ? "Misc" : section == Section::Ammo ? "Ammo " + std::to_string(ammo) : label;
      }
      section = Section::None;
      continue;
    }
    if (section == Section::Other) {
      a.inOther = true;
      a.block = label;
      continue;
    }
    if (section == Section::Skipped) {
      a.act = Act::Drops;
      a.block = label;
      a.why = "its block was skipped";
      continue;
    }
    if (section != Section::None) {
      std::string_view block = section == Section::Misc ? "Misc" : "Ammo";
      std::string where = section == Section::Misc ? "Misc" : "Ammo " + std::to_string(ammo);
      a.block = where;
      std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) {
        a.act = Act::Drops;
        a.why = "not NAME = VALUE in " + where;
        if (LooksLikeOurs(line)) a.why += "; a block begins only after a blank line";
        continue;
      }
      std::string_view name = TrimSpace(line.substr(0, eq));
      a.name = std::string(name);
      a.value = std::string(TrimSpace(line.substr(eq + 1)));
      a.field = FieldIndex(block, ammo, name);
      bool known = a.field >= 0;
      if (section == Section::Misc)
        for (std::string_view other : kOtherMisc) known = known || SameIgnoringCase(other, name);
      if (!known) {
        a.act = Act::Drops;
        a.why = where + " has no field " + Quoted(name);
        continue;
      }
      a.act = Act::Sets;
      a.number = Atoi(a.value).value;
      continue;
    }

    // Outside a block: the first word may open one.
    std::string_view word = line.substr(0, std::min<std::size_t>(line.find_first_of(" \t\n\v\f\r"), 19));
    if (SameIgnoringCase(word, "Ammo")) {
      Scanned n = NumberAfter(line, "Ammo");
      a.act = Act::Skips;
      a.block = std::string(TrimSpace(line));
      label = a.block;
      section = Section::Skipped;
      if (!n.ok) {
        a.why = "it wants \"Ammo\" spelt so, then a number";
      } else if (n.value < 0 || n.value >= static_cast<std::int64_t>(kAmmoNames.size())) {
        a.why = "there is no Ammo " + std::to_string(n.value);
      } else {
        a.act = Act::Opens;
        ammo = static_cast<int>(n.value);
        a.block = "Ammo " + std::to_string(ammo);
        section = Section::Ammo;
      }
    } else if (SameIgnoringCase(word, "Misc")) {
      a.act = Act::Opens;
      a.block = "Misc";
      section = Section::Misc;
    } else if (SameIgnoringCase(word, "Text")) {
      section = Section::Other;
      label = std::string(TrimSpace(line));
      a.act = Act::Opens;
      a.block = label;
      Scanned from = NumberAfter(line, "Text");
      Scanned to = from.ok ? ScanInteger(line.substr(from.end), 0) : Scanned{};
      if (!from.ok || !to.ok) continue;
      if (to.value > LongestText(static_cast<int>(std::max<std::int64_t>(from.value, 0))) && r.refusal.empty())
        r.refusal = "line " + std::to_string(index + 1) + " replaces a text with a longer one than the DOS game holds";
      // The old and the new text follow as raw characters.
      for (std::int64_t left = std::max<std::int64_t>(from.value, 0) + std::max<std::int64_t>(to.value, 0);
           left > 0 && in.Get() >= 0; --left) {
      }
    } else {
      bool other = extendedStrings && SameIgnoringCase(word, "[STRINGS]");
      for (std::string_view b : kOtherBlocks) other = other || SameIgnoringCase(word, b);
      if (other) {
        section = Section::Other;
        label = std::string(TrimSpace(line));
        a.act = Act::Opens;
        a.block = label;
      } else if (line.find('=') != std::string_view::npos && !StartsIgnoringCase(line, "Doom version") &&
                 !StartsIgnoringCase(line, "Patch format")) {
        a.act = Act::Drops;
        a.why = "it is outside any block";
      }
    }
  }
  return r;
}

}  // namespace dv::patch
