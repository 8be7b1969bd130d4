// How the four source ports read a text patch, line by line: chocolate-doom
// and crispy-doom with the reader they keep from the DOS tool, dsda-doom and
// woof with the one they keep from Boom. What a port does with a line is
// data; the words for it come from PortWords.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace dv::patch {

enum class Port { Chocolate, Crispy, Dsda, Woof };
inline constexpr std::array<Port, 4> kPorts{Port::Chocolate, Port::Crispy, Port::Dsda, Port::Woof};
inline constexpr std::array<std::string_view, 4> kPortNames{"chocolate-doom", "crispy-doom", "dsda-doom", "woof"};
inline std::string_view NameOf(Port p) { return kPortNames[static_cast<std::size_t>(p)]; }

enum class Act {
  Quiet,    // blank, a comment, the header, a line of a block without the ten
  Opens,    // a block begins
  Skips,    // a block begins that the port passes over whole
  Ends,     // the block ends here
  Sets,     // a field of Misc or Ammo is set
  Drops,    // passed over, for `reason`
  Include,  // another patch is read here
  Stops,    // the port refuses the whole patch here, or dies
};

enum class BlockKind { None, Misc, Ammo, Text, Cheat, Frame, Sound, Include, Bex, Other };

struct Block {
  BlockKind kind = BlockKind::None;
  int ammo = 0;            // Ammo: the number as read
  std::string_view label;  // the line that opened it, trimmed
  bool operator==(const Block& o) const { return kind == o.kind && (kind != BlockKind::Ammo || ammo == o.ammo); }
};

enum class Reason {
  None,
  OutsideBlock,     // NAME = VALUE with no block open
  BeginsWithBlank,  // Boom's top level passes over it
  NoEquals,         // a line of Misc or Ammo without "="
  NothingAfterEquals,
  NoSuchField,   // the block has no field by that name
  NotOneOfTen,   // a field the port knows, none of the ten
  SkippedBlock,  // a line of a block the port skips
  AmmoSpelling,  // "Ammo" not written so, or no number after it
  NoAmmoNumber,
  NoSuchAmmo,    // a number outside the port's ammo slots
  OtherBlock,    // read as a line of another block
  OutsideTable,  // a write past both ammo tables
  // The whole patch:
  NoHeader,
  LongText,
  LongCheat,
  FrameOverflow,
  SoundPointer,
  TextOverflow,  // the port's stack buffer overflows
};

enum class Base { Decimal, Octal, Hex };

// What one port made of one line.
struct LineAct {
  Act act = Act::Quiet;
  Reason reason = Reason::None;
  Block block;         // the block opened, ended or read in
  int field = -1;      // Sets: the index in kPatchFields; -1 for none of the ten
  bool stray = false;  // Sets through an ammo number outside 0 to 3, into the other table
  std::int64_t number = 0;
  Base base = Base::Decimal;
  std::string_view name;   // Sets and NoSuchField: the field's name as read
  std::string_view value;  // Sets: the value's text as the port hands it to its number reader
  std::string_view rest;   // Sets: what follows the number
  bool digit = false;      // Sets: a digit was read
  bool endsAfter = false;  // the block ends after this line
  bool hadNul = false;     // the line held a NUL byte with more after it
  std::size_t index = 0;   // the 0-based line the port read
  std::string_view raw;    // that line in the text, without its end
  std::string_view line;   // the line or piece as the port has it
};

// One port's reading of a patch, a line at a time, so that four readings can
// be laid side by side without keeping any.
class PortReader {
 public:
  virtual ~PortReader() = default;
  // The next line the port reads and what it makes of it; false after the
  // last. A line may come twice (a port reads it again, or in pieces);
  // lines inside a Text block's raw text do not come at all. The views
  // stay good until the next call.
  virtual bool Next(LineAct& act) = 0;
  // Where and why the port refuses the whole patch; Act::Quiet while it
  // takes it.
  const LineAct& Refusal() const { return refusal_; }

 protected:
  LineAct refusal_;
};

// The text must outlive the reader.
std::unique_ptr<PortReader> ReaderFor(Port port, std::string_view text);
std::unique_ptr<PortReader> DosReader(std::string_view text, bool crispy);
std::unique_ptr<PortReader> BoomReader(std::string_view text, Port port);

// --- shared by the readers ---

// The misc settings the ports know besides the two among the ten.
inline constexpr std::string_view kOtherMisc[] = {
    "Max Health",        "Max Armor",         "Green Armor Class", "Blue Armor Class", "Max Soulsphere",
    "Soulsphere Health", "Megasphere Health", "God Mode Health",   "IDFA Armor",       "IDFA Armor Class",
    "IDKFA Armor",       "IDKFA Armor Class", "BFG Cells/Shot",    "Monsters Infight"};

bool IsSpace(char c);  // C's isspace in the C locale
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool StartsIgnoringCase(std::string_view s, std::string_view prefix);
std::string_view TrimSpace(std::string_view s);
// A line that would open Misc or Ammo, or that sets a field of one of the
// ten by its name: inside another block, a line that looks like ours.
bool LooksLikeOurs(std::string_view line);
// The index in kPatchFields of `name` in Misc or Ammo `number`, or -1.
int FieldIndex(BlockKind block, int number, std::string_view name);
bool OtherMiscField(std::string_view name);

// Numbers as glibc reads them. Each returns ok false where no digit is
// found; `end` is where the reading stopped.
struct Scanned {
  bool ok = false;
  std::int64_t value = 0;
  std::size_t end = 0;
  Base base = Base::Decimal;
};
Scanned Atoi(std::string_view s);                   // atoi: decimal only
Scanned ScanInteger(std::string_view s, int base);  // scanf %i (base 0), %d (10), %o (8), %x (16)
// dsda-doom's and woof's field value: hex after "0x", octal after "0", else
// decimal, else 0.
Scanned BoomNumber(std::string_view s);

}  // namespace dv::patch
