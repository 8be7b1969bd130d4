// The patch as chocolate-doom reads it: its own line reader (CR LF made LF,
// NUL bytes left out), a block only after a blank line, the block's name
// matched ignoring case but Ammo's and Text's numbers after the exact word,
// and every value through atoi.
#include <algorithm>
#include <memory>
#include <string>

#include "patch/PatchEscape.h"
#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

// Blocks that are recognised but not evaluated: their lines are passed over as Section::Other
// until a blank line.
constexpr std::string_view kOtherBlocks[] = {"Cheat", "Frame", "Pointer", "Sound", "Thing", "Weapon"};

// Line and Get share one position and one newline count, so line numbers stay right after a Text
// block's characters have been taken one by one.
class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}

  // One character, CR LF read as LF; -1 at the end.
  int Get() {
    if (pos_ >= text_.size()) return -1;
    char c = text_[pos_++];
    // Only a CR directly before an LF is dropped; a lone CR is returned as a character.
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') c = text_[pos_++];
    if (c == '\n') ++newlines_;
    return static_cast<unsigned char>(c);
  }

  // The next line without its end; false at the end of the text.
  bool Line(std::string& line, std::size_t& index, bool& hadNul) {
    // Zero-based: the number of LFs consumed before this line.
    index = newlines_;
    line.clear();
    bool nul = false;
    for (;;) {
      int c = Get();
      // Text that ends in an LF gives no extra empty line, but a last line made only of NULs still
      // counts as a line.
      if (c < 0 && line.empty() && !nul) return false;
      if (c < 0 || c == '\n') break;
      if (c == 0) {
        nul = true;
        continue;
      }
      line += static_cast<char>(c);
    }
    // Set only when something is left beside the NULs: "a", NUL, "b" gives "ab" and true, while a
    // line of NULs alone is just blank.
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
  // Makes `end` an offset into the whole line, so that a caller can scan for a second number from
  // there.
  n.end += word.size();
  return n;
}

// The longest replacement the DOS game has room for.
int LongestText(int fromLength) {
  // Rounds the length with its terminator up to a multiple of 4, then takes the terminator off
  // again: 5 gives 6, then 8, then 7; 3 gives 4 and stays 3.
  int n = fromLength + 1;
  n += (4 - n % 4) % 4;
  return n - 1;
}

// None is the state between blocks, Skipped an Ammo block whose number was not accepted, and Other
// a block whose lines are not evaluated.
enum class Section { None, Misc, Ammo, Skipped, Other };

// A state machine over lines: Next fetches one, and Read describes it in the LineAct and moves
// section_ on. The text is only viewed, so it must outlive the reader.
class Chocolate : public PortReader {
 public:
  // The first line is taken here, before any call of Next. A missing signature sets the refusal
  // but does not stop the reading.
  explicit Chocolate(std::string_view text) : in_(text) {
    std::string first;
    std::size_t index = 0;
    bool hadNul = false;
    if (in_.Line(first, index, hadNul))
      for (std::string_view s : kSignatures) header_ = header_ || first == s;
    if (!header_) {
      refusal_ = "its first line is not \"" + std::string(kSignatures[1]) + "\"";
      in_.Restart();  // crispy-doom reads that line again as any other
    }
  }

  bool Next(std::size_t& index, LineAct& a) override {
    a = LineAct{};
    // The flag serves once: the first call reports the line that the constructor consumed, and
    // later calls read on from the second line.
    if (header_) {
      header_ = false;
      index = 0;
      a.why = "the header";
      return true;
    }
    bool hadNul = false;
    if (!in_.Line(raw_, index, hadNul)) return false;
    a.hadNul = hadNul;
    Read(raw_, index, a);
    return true;
  }

 private:
  void Read(std::string_view line, std::size_t index, LineAct& a);

  Input in_;
  bool header_ = false;
  std::string raw_;
  Section section_ = Section::None;
  int ammo_ = 0;
  std::string label_;
  bool extendedStrings_ = false;
  bool longStrings_ = false;
};

// The order of the tests matters. Comment lines come first, so they are passed over in any section
// without ending it; then blank lines, which close a block; only then does the section decide.
void Chocolate::Read(std::string_view line, std::size_t index, LineAct& a) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  if (!line.empty() && line.front() == '#') {
    // Both switches stay on for the rest of the patch, and affect only blocks that open after this
    // line.
    if (line.find("*allow-extended-strings*") != std::string_view::npos) extendedStrings_ = true;
    if (line.find("*allow-long-strings*") != std::string_view::npos) longStrings_ = true;
    return;
  }
  if (TrimSpace(line).empty()) {
    if (section_ != Section::None) {
      a.act = Act::Ends;
      // The names of Misc and Ammo are built afresh because label_ does not hold them: Misc leaves
      // it alone, and Ammo stores the line as typed.
      a.block = section_ == Section::Misc   ? "Misc"
                : section_ == Section::Ammo ? "Ammo " + std::to_string(ammo_)
                                            : label_;
    }
    section_ = Section::None;
    return;
  }
  if (section_ == Section::Other) {
    a.inOther = true;
    a.block = label_;
    return;
  }
  if (section_ == Section::Skipped) {
    a.act = Act::Drops;
    a.block = label_;
    a.why = "its block was skipped";
    return;
  }
  if (section_ != Section::None) {
    std::string_view block = section_ == Section::Misc ? "Misc" : "Ammo";
    std::string where = section_ == Section::Misc ? "Misc" : "Ammo " + std::to_string(ammo_);
    a.block = where;
    // The first "=" divides the line, so a further one belongs to the value.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      a.act = Act::Drops;
      a.why = "not NAME = VALUE in " + where;
      if (LooksLikeOurs(line)) a.why += "; a block begins only after a blank line";
      return;
    }
    std::string_view name = TrimSpace(line.substr(0, eq));
    a.name = std::string(name);
    a.value = std::string(TrimSpace(line.substr(eq + 1)));
    a.field = FieldIndex(block, ammo_, name);
    bool known = a.field >= 0;
    // The names in kOtherMisc count as known too. Such a line is reported as Sets although its
    // field index is negative.
    if (section_ == Section::Misc)
      for (std::string_view other : kOtherMisc) known = known || SameIgnoringCase(other, name);
    if (!known) {
      a.act = Act::Drops;
      a.why = where + " has no field " + Quoted(name);
      return;
    }
    a.act = Act::Sets;
    a.number = Atoi(a.value).value;
    return;
  }

  // Outside a block: the first word may open one.
  std::string_view word = line.substr(0, std::min<std::size_t>(line.find_first_of(" \t\n\v\f\r"), 19));
  if (SameIgnoringCase(word, "Ammo")) {
    Scanned n = NumberAfter(line, "Ammo");
    a.act = Act::Skips;
    a.block = std::string(TrimSpace(line));
    label_ = a.block;
    // Skipped is assumed until the number proves valid. "AMMO 1" stays skipped: the word matches
    // ignoring case, but NumberAfter wants "Ammo" exactly.
    section_ = Section::Skipped;
    if (!n.ok) {
      a.why = "it wants \"Ammo\" spelt so, then a number";
    } else if (n.value < 0 || n.value >= static_cast<std::int64_t>(kAmmoNames.size())) {
      a.why = "there is no Ammo " + std::to_string(n.value);
    } else {
      a.act = Act::Opens;
      ammo_ = static_cast<int>(n.value);
      a.block = "Ammo " + std::to_string(ammo_);
      section_ = Section::Ammo;
    }
  } else if (SameIgnoringCase(word, "Misc")) {
    a.act = Act::Opens;
    a.block = "Misc";
    section_ = Section::Misc;
  } else if (SameIgnoringCase(word, "Text")) {
    section_ = Section::Other;
    label_ = std::string(TrimSpace(line));
    a.act = Act::Opens;
    a.block = label_;
    Scanned from = NumberAfter(line, "Text");
    Scanned to = from.ok ? ScanInteger(line.substr(from.end), 0) : Scanned{};
    // Without both numbers no characters are taken, and the lines that follow are passed over up
    // to the next blank one.
    if (!from.ok || !to.ok) return;
    // "Text 6 8" is refused unless long strings are allowed, since LongestText(6) is 7; the 14
    // characters are consumed either way, a CR LF counting as one. Only the first refusal is kept,
    // and negative lengths count as zero.
    if (!longStrings_ && to.value > LongestText(static_cast<int>(std::max<std::int64_t>(from.value, 0))) &&
        refusal_.empty())
      refusal_ = "line " + std::to_string(index + 1) + " replaces a text with a longer one than the DOS game holds";
    // The old and the new text follow as raw characters.
    for (std::int64_t left = std::max<std::int64_t>(from.value, 0) + std::max<std::int64_t>(to.value, 0);
         left > 0 && in_.Get() >= 0; --left) {
    }
  } else {
    // "[STRINGS]" opens a block only if a comment line above it has allowed extended strings.
    bool other = extendedStrings_ && SameIgnoringCase(word, "[STRINGS]");
    for (std::string_view b : kOtherBlocks) other = other || SameIgnoringCase(word, b);
    if (other) {
      section_ = Section::Other;
      label_ = std::string(TrimSpace(line));
      a.act = Act::Opens;
      a.block = label_;
    } else if (line.find('=') != std::string_view::npos && !StartsIgnoringCase(line, "Doom version") &&
               !StartsIgnoringCase(line, "Patch format")) {
      // Only a line with "=" looks like a lost setting; other stray text, and the two version
      // lines, keep the default act.
      a.act = Act::Drops;
      a.why = "it is outside any block";
    }
  }
}

}  // namespace

std::unique_ptr<PortReader> ChocolateReader(std::string_view text) { return std::make_unique<Chocolate>(text); }

}  // namespace dv::patch
