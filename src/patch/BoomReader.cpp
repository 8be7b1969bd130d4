// The patch as dsda-doom and woof read it: lines by fgets, cut at a NUL,
// any block name matched as a prefix ignoring case, a block read until a
// blank line or until a line that begins with a blank, the field's name
// ending one character before "=", and values in hex, octal or decimal.
#include <algorithm>
#include <memory>
#include <string>

#include "patch/PatchEscape.h"
#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

// In their order: the first prefix that matches wins. Those from [STRINGS]
// on are the extension's; a line that opens no block after one of them is
// read by that block again.
constexpr std::string_view kBlocks[] = {"Thing",     "Frame",    "Pointer",   "Sound",    "Ammo",      "Weapon",
                                        "Sprite",    "Cheat",    "Misc",      "Text",     "[STRINGS]", "[PARS]",
                                        "[CODEPTR]", "[HELPER]", "[SPRITES]", "[SOUNDS]", "[MUSIC]"};
constexpr std::size_t kFirstExtension = 10;
constexpr std::size_t kNoBlock = std::size(kBlocks);

class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // fgets: up to and with the LF; then the string ends at a NUL, and the
  // CRs and LFs at its end go.
  bool Line(std::string& line, std::size_t& index) {
    if (AtEnd()) return false;
    index = newlines_;
    std::size_t end = text_.find('\n', pos_);
    end = end == std::string_view::npos ? text_.size() : end + 1;
    std::string_view got = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (!got.empty() && got.back() == '\n') ++newlines_;
    got = got.substr(0, got.find('\0'));
    while (!got.empty() && (got.back() == '\r' || got.back() == '\n')) got.remove_suffix(1);
    line = std::string(got);
    return true;
  }

  int Get() {
    if (AtEnd()) return -1;
    char c = text_[pos_++];
    if (c == '\n') ++newlines_;
    return static_cast<unsigned char>(c);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t newlines_ = 0;
};

// Their key and value reader for one line of Misc or Ammo.
void ReadField(LineAct& a, std::string_view line, std::string_view block, int ammo) {
  constexpr std::size_t kLongestKey = 32;
  std::size_t i = 0;
  while (i < line.size() && i < kLongestKey && line[i] != '=') ++i;
  std::string_view key = line.substr(0, i == 0 ? 0 : i - 1);  // one character before "=" goes
  if (i == line.size()) {
    a.act = Act::Drops;
    a.why = "not NAME = VALUE";
    return;
  }
  if (i + 1 >= line.size()) {
    a.act = Act::Drops;
    a.why = "nothing follows \"=\"";
    return;
  }
  while (!key.empty() && IsSpace(key.front())) key.remove_prefix(1);
  a.name = std::string(key);
  a.value = std::string(line.substr(i + 1));
  a.field = FieldIndex(block, ammo, key);
  bool known = a.field >= 0;
  if (block == "Misc")
    for (std::string_view other : kOtherMisc) known = known || SameIgnoringCase(other, key);
  if (!known) {
    a.act = Act::Drops;
    a.why = "no field named " + Quoted(key);
    return;
  }
  a.act = Act::Sets;
  a.number = BoomNumber(a.value);
}

class Boom : public PortReader {
 public:
  explicit Boom(std::string_view text) : in_(text) {}

  bool Next(std::size_t& index, LineAct& a) override {
    a = LineAct{};
    if (!in_.Line(line_, index)) return false;
    if (inBlock_) {
      InBlock(a);
    } else {
      AtTop(a);
    }
    return true;
  }

 private:
  void AtTop(LineAct& a);
  void InBlock(LineAct& a);

  Input in_;
  std::string line_;
  std::size_t lastBlock_ = kNoBlock;
  // The block being read: until a blank line, or after a line that begins
  // with a blank.
  bool inBlock_ = false;
  std::string_view blockName_;
  bool ours_ = false, skipped_ = false;
  int ammo_ = 0;
  std::string label_;
};

void Boom::AtTop(LineAct& a) {
  const std::string& line = line_;
  if (line.empty() || line[0] == '#') return;
  if (line[0] == ' ') {
    if (!TrimSpace(line).empty()) a.why = "it begins with a blank";
    return;
  }
  if (StartsIgnoringCase(line, "INCLUDE")) {
    a.act = Act::Include;
    return;
  }
  std::size_t block = 0;
  while (block < kNoBlock && !StartsIgnoringCase(line, kBlocks[block])) ++block;
  // After an extension block, a line that opens none is read by it again.
  const bool again = block == kNoBlock && lastBlock_ >= kFirstExtension && lastBlock_ < kNoBlock;
  if (again) block = lastBlock_;
  if (block == kNoBlock) {
    if (line.find('=') != std::string::npos && !StartsIgnoringCase(line, "Doom version") &&
        !StartsIgnoringCase(line, "Patch format")) {
      a.act = Act::Drops;
      a.why = "it is outside any block";
    } else {
      a.why = "it opens no block";
    }
    return;
  }
  lastBlock_ = block;
  blockName_ = kBlocks[block];
  ammo_ = 0;
  label_ = std::string(TrimSpace(line));
  if (again) {
    a.inOther = true;
    a.block = label_;
  } else if (blockName_ == "Ammo") {
    std::string_view rest = line;
    rest.remove_prefix(std::min(rest.find_first_of(" \t\n\v\f\r"), rest.size()));
    Scanned n = ScanInteger(rest, 0);
    a.act = Act::Skips;
    if (!n.ok) {
      a.why = "no ammo number follows";
    } else if (n.value < 0 || n.value >= static_cast<std::int64_t>(kAmmoNames.size())) {
      a.why = "there is no Ammo " + std::to_string(n.value);
    } else {
      a.act = Act::Opens;
      ammo_ = static_cast<int>(n.value);
      label_ = "Ammo " + std::to_string(ammo_);
    }
    a.block = label_;
  } else {
    a.act = Act::Opens;
    if (blockName_ == "Misc") label_ = "Misc";
    a.block = label_;
  }
  if (blockName_ == "Text") {
    // Their text reader takes the old and new text, CRs not counted, and
    // goes back to the lines where it stops.
    std::string_view rest = line;
    rest.remove_prefix(std::min(rest.find_first_of(" \t\n\v\f\r"), rest.size()));
    Scanned from = ScanInteger(rest, 0);
    Scanned to = from.ok ? ScanInteger(rest.substr(from.end), 0) : Scanned{};
    for (std::int64_t left =
             (from.ok ? std::max<std::int64_t>(from.value, 0) : 0) + (to.ok ? std::max<std::int64_t>(to.value, 0) : 0);
         left > 0;) {
      int c = in_.Get();
      if (c < 0) break;
      if (c != '\r') --left;
    }
    return;
  }
  ours_ = a.act == Act::Opens && (blockName_ == "Misc" || blockName_ == "Ammo");
  skipped_ = a.act == Act::Skips;
  inBlock_ = true;
}

void Boom::InBlock(LineAct& a) {
  const std::string& line = line_;
  a.block = label_;
  if (line.empty()) {
    a.act = Act::Ends;
    inBlock_ = false;
    return;
  }
  a.endsAfter = line[0] == ' ';
  inBlock_ = !a.endsAfter;
  if (ours_) {
    ReadField(a, line, blockName_, ammo_);
  } else if (skipped_) {
    a.act = Act::Drops;
    a.why = "its block was skipped";
  } else {
    a.inOther = true;
  }
}

}  // namespace

std::unique_ptr<PortReader> BoomReader(std::string_view text) { return std::make_unique<Boom>(text); }

}  // namespace dv::patch
