// How the source ports read a text patch, line by line. Two readers: the
// one chocolate-doom keeps from the DOS tool (crispy-doom reads lines the
// same way), and the one dsda-doom and woof keep from Boom.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dv::patch {

enum class Act {
  Quiet,    // blank, a comment, the header, a line of a block without the ten
  Opens,    // a block begins
  Skips,    // a block begins that the port passes over whole
  Ends,     // the block ends here
  Sets,     // a field of Misc or Ammo is set
  Drops,    // passed over; `why` says why
  Include,  // another patch is read here
};

// What one port made of one line.
struct LineAct {
  Act act = Act::Quiet;
  int field = -1;  // Sets: the index in kPatchFields; -1 for a field not among the ten
  std::int64_t number = 0;
  std::string block;       // the block opened, ended or read in: "Misc", "Ammo N", or another block's line
  std::string name;        // Sets: the field's name as written
  std::string value;       // Sets: the value as the port hands it to its number reader
  std::string why;         // Drops, Skips, Quiet: what a note says of it
  bool endsAfter = false;  // the block ends after this line
  bool inOther = false;    // read as part of a block without the ten (`block` names it)
  bool hadNul = false;     // the line held a NUL byte with more after it
};

// One port's reading of a patch, a line at a time, so that two readings can
// be laid side by side without keeping either.
class PortReader {
 public:
  virtual ~PortReader() = default;
  // The next line the port reads (0-based `index`) and what it makes of
  // it; false after the last. A line may come twice, when a block's raw
  // text ends inside it; lines inside such text do not come at all.
  virtual bool Next(std::size_t& index, LineAct& act) = 0;
  // Why the port refuses the whole patch, as far as it has read; empty
  // while it takes it.
  const std::string& Refusal() const { return refusal_; }

 protected:
  std::string refusal_;
};

// The misc settings both know besides the two among the ten.
inline constexpr std::string_view kOtherMisc[] = {
    "Max Health",        "Max Armor",         "Green Armor Class", "Blue Armor Class", "Max Soulsphere",
    "Soulsphere Health", "Megasphere Health", "God Mode Health",   "IDFA Armor",       "IDFA Armor Class",
    "IDKFA Armor",       "IDKFA Armor Class", "BFG Cells/Shot",    "Monsters Infight"};

inline constexpr std::string_view kSignatures[] = {"Patch File for DeHackEd v2.3", "Patch File for DeHackEd v3.0"};

// The text must outlive the reader.
std::unique_ptr<PortReader> ChocolateReader(std::string_view text);
std::unique_ptr<PortReader> BoomReader(std::string_view text);

// --- shared by the readers ---

bool IsSpace(char c);  // C's isspace in the C locale
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool StartsIgnoringCase(std::string_view s, std::string_view prefix);
std::string_view TrimSpace(std::string_view s);
// The line opens Misc or Ammo, or sets a field of one of the ten, as a port
// would read it outside any block: a line inside a block that looks like that.
bool LooksLikeOurs(std::string_view line);
// The index in kPatchFields of `name` in the block, or -1.
int FieldIndex(std::string_view block, int number, std::string_view name);

// Numbers as the C library reads them. Each returns false where no digit
// is found; `end` is where the reading stopped.
struct Scanned {
  bool ok = false;
  std::int64_t value = 0;
  std::size_t end = 0;
};
Scanned Atoi(std::string_view s);                   // atoi: decimal only
Scanned ScanInteger(std::string_view s, int base);  // scanf %i (base 0), %d (10), %o (8), %x (16)
// dsda-doom's and woof's field value: hex after "0x", octal after "0", else
// decimal, else 0.
std::int64_t BoomNumber(std::string_view s);

}  // namespace dv::patch
