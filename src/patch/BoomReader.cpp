// The patch as dsda-doom and woof read it, both from Boom's d_deh.c: the
// loop of ProcessDehFile over lines by fgets into a fixed buffer, any block
// name matched as a prefix ignoring case, and one deh_proc handler per block
// that reads its lines until a blank one or after one that begins with a
// blank (deh_procMisc, deh_procAmmo, deh_procText; the rest read lines
// without the ten). woof has no [HELPER] and no [MUSIC] block, four ammo
// slots to dsda-doom's six, and a buffer one byte longer inside blocks.
#include <algorithm>
#include <memory>
#include <string>

#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

struct BoomPort {
  bool helperAndMusic;
  int ammoSlots;
  // fgets's buffers: at the top, and inside a block's handler.
  std::size_t topBuffer, blockBuffer;
  // In ints from clipammo[0], where maxammo[0] lies, as the Debian builds
  // lay the two tables out.
  int maxAmmoAt;
  // dsda-doom's deh_GetData counts "NAME =" with nothing after it as 0
  // when no number is read there either.
  bool emptyIsZero;
};
constexpr BoomPort kDsda{true, 6, 1024, 1024, 8, true};
constexpr BoomPort kWoof{false, 4, 1024, 1025, 4, false};

constexpr std::size_t kBlockCount = 17;

// deh_procText's buffer holds 2047 characters and the NUL; in the Debian
// builds eight bytes of padding follow it, then the stack guard, whose
// first byte is 0: a text of 2057 characters or more reaches it.
constexpr std::int64_t kLongestRawText = 2056;

class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // fgets into `buffer` bytes: up to and with the LF, at most buffer - 1
  // bytes; then the string ends at a NUL and lfstrip takes the CRs and LFs
  // off its end.
  bool Line(LineAct& a, std::string_view& line, std::size_t buffer) {
    if (AtEnd()) return false;
    a.index = newlines_;
    if (rawStart_ != lineStart_) {
      rawStart_ = lineStart_;
      rawEnd_ = std::min(text_.find('\n', lineStart_), text_.size());
    }
    // No further than the buffer takes: a long line is not searched to its end each piece.
    std::string_view got = text_.substr(pos_, buffer - 1);
    got = got.substr(0, std::min(got.find('\n'), got.size() - 1) + 1);
    const std::size_t end = pos_ + got.size();
    pos_ = end;
    if (!got.empty() && got.back() == '\n') {
      ++newlines_;
      lineStart_ = pos_;
    }
    std::size_t nul = got.find('\0');
    a.hadNul = nul != std::string_view::npos && nul + 1 < got.size() && got[nul + 1] != '\n' && got[nul + 1] != '\r';
    got = got.substr(0, nul);
    while (!got.empty() && (got.back() == '\r' || got.back() == '\n')) got.remove_suffix(1);
    line = got;
    a.line = got;
    a.raw = text_.substr(rawStart_, rawEnd_ - rawStart_);
    if (!a.raw.empty() && a.raw.back() == '\r') a.raw.remove_suffix(1);
    return true;
  }

  int Get() {
    if (AtEnd()) return -1;
    char c = text_[pos_++];
    if (c == '\n') {
      ++newlines_;
      lineStart_ = pos_;
    }
    return static_cast<unsigned char>(c);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t newlines_ = 0;
  // The line the reading is in, whole, for quoting.
  std::size_t lineStart_ = 0, rawStart_ = std::string_view::npos, rawEnd_ = 0;
};

class Boom : public PortReader {
 public:
  Boom(std::string_view text, const BoomPort& port) : in_(text), port_(port) {}

  bool Next(LineAct& a) override {
    a = LineAct{};
    if (stopped_) return false;
    if (!in_.Line(a, line_, inBlock_ ? port_.blockBuffer : port_.topBuffer)) return false;
    if (inBlock_) {
      BlockLine(a);
    } else {
      TopLine(a);
    }
    return true;
  }

 private:
  void TopLine(LineAct& a);    // ProcessDehFile's loop
  void BlockLine(LineAct& a);  // the loop every deh_proc handler runs

 public:
  // The handlers: what a block's first line starts, and what each of its
  // lines does.
  void AmmoStart(LineAct& a);  // deh_procAmmo
  void AmmoLine(LineAct& a);
  void MiscLine(LineAct& a);   // deh_procMisc
  void TextStart(LineAct& a);  // deh_procText
  void OtherLine(LineAct& a);  // the blocks without the ten

 private:
  void Field(LineAct& a);  // deh_GetData and the Misc and Ammo field names
  void AmmoTarget(LineAct& a, bool max) const;

  Input in_;
  const BoomPort& port_;
  std::string_view line_;
  std::size_t lastBlock_ = kBlockCount;
  bool inBlock_ = false, stopped_ = false;
  Block block_;
  bool known_ = false;  // Ammo: a number was read
};

using Handler = void (Boom::*)(LineAct& a);

// deh_blocks[] in its order: the first prefix that matches wins. From
// [STRINGS] on they are the extension's: a line that opens none after one
// of them is read by that block again.
struct BlockName {
  std::string_view key;
  BlockKind kind;
  Handler start;  // nullptr: the block has no first-line work
  Handler line;   // nullptr: the block reads no lines (Text reads raw text)
  bool helperOrMusic = false;
  bool blankGoesOn = false;  // deh_procStrings: a line that begins with a blank continues a string
};
constexpr BlockName kBlocks[] = {
    {"Thing", BlockKind::Other, nullptr, &Boom::OtherLine},
    {"Frame", BlockKind::Frame, nullptr, &Boom::OtherLine},
    {"Pointer", BlockKind::Other, nullptr, &Boom::OtherLine},
    {"Sound", BlockKind::Sound, nullptr, &Boom::OtherLine},
    {"Ammo", BlockKind::Ammo, &Boom::AmmoStart, &Boom::AmmoLine},
    {"Weapon", BlockKind::Other, nullptr, &Boom::OtherLine},
    {"Sprite", BlockKind::Other, nullptr, &Boom::OtherLine},
    {"Cheat", BlockKind::Cheat, nullptr, &Boom::OtherLine},
    {"Misc", BlockKind::Misc, nullptr, &Boom::MiscLine},
    {"Text", BlockKind::Text, &Boom::TextStart, nullptr},
    {"[STRINGS]", BlockKind::Bex, nullptr, &Boom::OtherLine, false, true},
    {"[PARS]", BlockKind::Bex, nullptr, &Boom::OtherLine},
    {"[CODEPTR]", BlockKind::Bex, nullptr, &Boom::OtherLine},
    {"[HELPER]", BlockKind::Bex, nullptr, &Boom::OtherLine, true},
    {"[SPRITES]", BlockKind::Bex, nullptr, &Boom::OtherLine},
    {"[SOUNDS]", BlockKind::Bex, nullptr, &Boom::OtherLine},
    {"[MUSIC]", BlockKind::Bex, nullptr, &Boom::OtherLine, true},
};
static_assert(std::size(kBlocks) == kBlockCount);
constexpr std::size_t kFirstExtension = 10;
constexpr std::size_t kNoBlock = kBlockCount;

void Boom::TopLine(LineAct& a) {
  std::string_view line = line_;
  if (line.empty() || line[0] == '#') return;
  if (line[0] == ' ') {
    if (!TrimSpace(line).empty()) {
      a.act = Act::Drops;
      a.reason = Reason::BeginsWithBlank;
    }
    return;
  }
  if (StartsIgnoringCase(line, "INCLUDE")) {
    a.act = Act::Include;
    return;
  }
  std::size_t block = 0;
  while (block < kNoBlock &&
         ((kBlocks[block].helperOrMusic && !port_.helperAndMusic) || !StartsIgnoringCase(line, kBlocks[block].key)))
    ++block;
  // After an extension block, a line that opens none is read by it again.
  const bool again = block == kNoBlock && lastBlock_ >= kFirstExtension && lastBlock_ < kNoBlock;
  if (again) block = lastBlock_;
  if (block == kNoBlock) {
    if (line.find('=') != std::string_view::npos && !StartsIgnoringCase(line, "Doom version") &&
        !StartsIgnoringCase(line, "Patch format")) {
      a.act = Act::Drops;
      a.reason = Reason::OutsideBlock;
    }
    return;
  }
  lastBlock_ = block;
  if (again) {
    a.block = block_;
    a.reason = Reason::OtherBlock;
    inBlock_ = true;
    return;
  }
  const BlockName& b = kBlocks[block];
  block_ = Block{b.kind, 0, TrimSpace(a.raw)};
  a.act = Act::Opens;
  if (b.start) (this->*b.start)(a);
  a.block = block_;
  inBlock_ = b.line != nullptr;
}

// sscanf("%s %i"): any first word, then the number.
void Boom::AmmoStart(LineAct& a) {
  std::string_view rest = line_;
  rest.remove_prefix(std::min(rest.find_first_of(" \t\n\v\f\r"), rest.size()));
  Scanned n = ScanInteger(rest, 0);
  known_ = n.ok;
  a.base = n.base;
  block_.ammo = static_cast<int>(std::clamp<std::int64_t>(n.value, -(1 << 20), 1 << 20));
  if (!n.ok) {
    a.act = Act::Skips;
    a.reason = Reason::NoAmmoNumber;
  } else if (n.value < 0 || n.value >= port_.ammoSlots) {
    // Logged, and the block read all the same: its fields write where the
    // number points.
    a.reason = Reason::NoSuchAmmo;
  }
}

void Boom::TextStart(LineAct& a) {
  std::string_view rest = line_;
  rest.remove_prefix(std::min(rest.find_first_of(" \t\n\v\f\r"), rest.size()));
  Scanned from = ScanInteger(rest, 0);
  Scanned to = from.ok ? ScanInteger(rest.substr(from.end), 0) : Scanned{};
  const std::int64_t length =
      (from.ok ? std::max<std::int64_t>(from.value, 0) : 0) + (to.ok ? std::max<std::int64_t>(to.value, 0) : 0);
  // The text, CRs not counted, then back to the lines where it stops.
  std::int64_t got = 0;
  while (got < length) {
    int c = in_.Get();
    if (c < 0) break;
    if (c != '\r') ++got;
  }
  if (got > kLongestRawText) {
    a.act = Act::Stops;
    a.reason = Reason::TextOverflow;
    stopped_ = true;
    if (refusal_.act == Act::Quiet) refusal_ = a;
  }
}

void Boom::BlockLine(LineAct& a) {
  std::string_view line = line_;
  a.block = block_;
  if (line.empty()) {
    a.act = Act::Ends;
    inBlock_ = false;
    return;
  }
  const BlockName& b = kBlocks[lastBlock_];
  a.endsAfter = line[0] == ' ' && !b.blankGoesOn;
  inBlock_ = !a.endsAfter;
  (this->*b.line)(a);
}

void Boom::MiscLine(LineAct& a) { Field(a); }

void Boom::AmmoLine(LineAct& a) {
  if (known_) return Field(a);
  a.act = Act::Drops;
  a.reason = Reason::SkippedBlock;
}

void Boom::OtherLine(LineAct& a) { a.reason = Reason::OtherBlock; }

void Boom::Field(LineAct& a) {
  constexpr std::size_t kLongestKey = 32;
  std::string_view line = line_;
  std::size_t i = 0;
  while (i < line.size() && i < kLongestKey && line[i] != '=') ++i;
  std::string_view key = line.substr(0, i == 0 ? 0 : i - 1);  // one character before "=" goes
  if (i == line.size()) {
    a.act = Act::Drops;
    a.reason = Reason::NoEquals;
    return;
  }
  if (i + 1 >= line.size() && !port_.emptyIsZero) {
    a.act = Act::Drops;
    a.reason = Reason::NothingAfterEquals;
    return;
  }
  while (!key.empty() && IsSpace(key.front())) key.remove_prefix(1);
  a.name = key;
  const bool max = SameIgnoringCase(key, "Max ammo");
  if (block_.kind == BlockKind::Ammo && (max || SameIgnoringCase(key, "Per ammo"))) {
    AmmoTarget(a, max);
  } else {
    a.field = FieldIndex(block_.kind, block_.ammo, key);
    if (a.field < 0 && !(block_.kind == BlockKind::Misc && OtherMiscField(key))) {
      a.act = Act::Drops;
      a.reason = Reason::NoSuchField;
      return;
    }
    if (a.field < 0) a.reason = Reason::NotOneOfTen;
  }
  a.value = line.substr(std::min(i + 1, line.size()));
  Scanned n = BoomNumber(a.value);
  a.act = Act::Sets;
  a.number = n.value;
  a.base = n.base;
  a.digit = n.ok;
  a.rest = TrimSpace(a.value.substr(n.end));
}

// maxammo[n] or clipammo[n], wherever n points: the two tables lie one
// after the other, so a number past one of them writes into the other.
void Boom::AmmoTarget(LineAct& a, bool max) const {
  const int n = block_.ammo;
  const int at = (max ? port_.maxAmmoAt : 0) + n;
  a.reason = n >= 0 && n < port_.ammoSlots ? Reason::NotOneOfTen : Reason::OutsideTable;
  if (at >= 0 && at < 4) {
    a.field = 3 + 2 * at;  // Per ammo of `at`
  } else if (at >= port_.maxAmmoAt && at < port_.maxAmmoAt + 4) {
    a.field = 2 + 2 * (at - port_.maxAmmoAt);
  } else {
    return;
  }
  a.stray = n < 0 || n >= 4;
  a.reason = Reason::None;
}

}  // namespace

std::unique_ptr<PortReader> BoomReader(std::string_view text, Port port) {
  return std::make_unique<Boom>(text, port == Port::Woof ? kWoof : kDsda);
}

}  // namespace dv::patch
