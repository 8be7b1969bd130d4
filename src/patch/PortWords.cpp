/*
 * Turns the typed readings of patch lines into the English that import prints. LineNote is the
 * centre: it puts ports whose readings match under SameReading into one group. A lone group
 * normally gets its words from SameNote, while parted ports each get a verb phrase from Phrase,
 * and a line with no bearing on the ten values gets none. The smaller helpers name blocks, fields,
 * reasons and ports for both paths. Nothing here keeps state between calls, so each text depends
 * on the arguments and the constant tables alone.
 */
#include "patch/PortWords.h"

#include <vector>

#include "model/GameValues.h"
#include "patch/PatchEscape.h"
#include "patch/PatchTable.h"

namespace dv::patch {

namespace {

bool Ours(const Block& b) { return b.kind == BlockKind::Misc || b.kind == BlockKind::Ammo; }

std::string BlockWords(const Block& b) {
  if (b.kind == BlockKind::Misc) return "Misc";
  if (b.kind == BlockKind::Ammo) return "Ammo " + std::to_string(b.ammo);
  return Quoted(b.label);
}

// The field must be a valid index into kPatchFields, since a negative one would wrap to a huge
// index in the cast. Phrase therefore tests a.field >= 0 before it calls this.
std::string FieldWords(int field) {
  const PatchField& f = kPatchFields[static_cast<std::size_t>(field)];
  if (f.block == "Misc") return std::string(f.name);
  return "Ammo " + std::to_string(f.number) + " " + std::string(f.name);
}

// What the port says as it stops, or how it dies.
std::string StopWords(const LineAct& a) {
  switch (a.reason) {
    case Reason::NoHeader: return "\"This is not a valid dehacked patch file!\"";
    case Reason::LongText: return "\"Replacement string is longer than the maximum possible in doom.exe\"";
    case Reason::LongCheat: return "\"Cheat sequence too long!\"";
    case Reason::FrameOverflow: return "\"Unable to simulate frame overflow: field '" + Escaped(a.name) + "'\"";
    case Reason::SoundPointer: return "\"Unknown field type for 'Zero 1' (BUG)\"";
    // TextOverflow also ends here with no words, because Phrase words that crash itself and does
    // not call this for it.
    default: return {};
  }
}

std::string ReasonWords(const LineAct& a) {
  switch (a.reason) {
    case Reason::OutsideBlock: return "it is outside any block";
    case Reason::BeginsWithBlank: return "it begins with a blank";
    case Reason::NoEquals: return "not NAME = VALUE";
    case Reason::NothingAfterEquals: return "nothing follows \"=\"";
    case Reason::NoSuchField: return BlockWords(a.block) + " has no field " + Quoted(a.name);
    case Reason::SkippedBlock: return "its block was skipped";
    case Reason::AmmoSpelling: return "it wants \"Ammo\" spelt so, then a number";
    case Reason::NoAmmoNumber: return "no ammo number follows";
    case Reason::NoSuchAmmo: return "there is no Ammo " + std::to_string(a.block.ammo);
    default: return {};
  }
}

std::string BaseWords(Base b) { return b == Base::Hex ? " (read as hex)" : b == Base::Octal ? " (read as octal)" : ""; }

// The verb after one port's name or several.
std::string Verb(std::string_view base, bool one) {
  std::string v(base);
  // Endings in s or h take "es": "pass" gives "passes" and "crash" gives "crashes", while "set"
  // gives "sets". The base must not be empty, because back() needs a last character.
  if (one) v += base.back() == 's' || base.back() == 'h' ? "es" : "s";
  return v;
}

// What a port does with the line, as a verb phrase after its name.
std::string Phrase(const LineAct& a, bool one) {
  auto v = [one](std::string_view base) { return Verb(base, one); };
  std::string s;
  switch (a.act) {
    case Act::Sets:
      if (a.field >= 0) {
        s = v("set") + " " + FieldWords(a.field) + " to " + std::to_string(a.number) + BaseWords(a.base);
        // A stray write lands on a field other than the one the line names. The first half
        // therefore names the field really changed, and this part adds the ammo number and name as
        // the patch wrote them.
        if (a.stray)
          s +=
              ", through Ammo " + std::to_string(a.block.ammo) + "'s " + Escaped(a.name) + " past the end of its table";
      } else if (a.reason == Reason::OutsideTable) {
        s = v("write") + " " + std::to_string(a.number) + " outside both ammo tables (Ammo " +
            std::to_string(a.block.ammo) + ")";
      } else {
        s = v("set") + " " + Quoted(a.name) + ", which is not one of the ten values";
      }
      break;
    case Act::Drops: s = v("pass") + " over it (" + ReasonWords(a) + ")"; break;
    case Act::Opens:
      s = v("open") + " " + BlockWords(a.block);
      if (a.reason == Reason::NoSuchAmmo) s += ", which has no slot";
      break;
    case Act::Skips: s = v("skip") + " the block (" + ReasonWords(a) + ")"; break;
    case Act::Ends: s = v("end") + " the block here"; break;
    case Act::Include: s = v("read") + " the patch it names"; break;
    case Act::Stops:
      s = a.reason == Reason::TextOverflow
              ? v("crash") + " (\"stack smashing detected\": the text is longer than 2056 bytes)"
              : v("refuse") + " the whole patch with " + StopWords(a);
      break;
    case Act::Quiet:
      s = a.reason == Reason::OtherBlock ? v("read") + " it as part of " + BlockWords(a.block) : v("pass") + " over it";
      break;
  }
  // The line has its own effect first and closes the block afterwards, so this is added to
  // whichever phrase was built above.
  if (a.endsAfter) s += ", then " + v("end") + " the block (the line begins with a blank)";
  return s;
}

bool SetsNothing(const LineAct& a) { return a.act == Act::Quiet || a.act == Act::Drops; }
// A block can end in place of the line's own effect (Act::Ends) or after it (endsAfter); callers
// that ask about the block's state need both.
bool Ends(const LineAct& a) { return a.act == Act::Ends || a.endsAfter; }

// BlockWords(a) == BlockWords(b), without the words.
bool SameBlockWords(const Block& a, const Block& b) { return Ours(a) || Ours(b) ? a == b : a.label == b.label; }

// Two readings that set nothing say the same of the line: passed over for
// the same reason, or read as part of the same block. A line passed over
// without a reason (a comment, say) is said alike of either.
bool SaySame(const LineAct& a, const LineAct& b) {
  // A plain reading matches whatever it is compared with, even two readings that differ from each
  // other. The order of comparison therefore counts in LineNote, which tests only against the
  // first reading of a group.
  auto plain = [](const LineAct& x) { return x.act == Act::Quiet && x.reason != Reason::OtherBlock; };
  if (plain(a) || plain(b)) return true;
  if (a.act != b.act || a.reason != b.reason) return false;
  switch (a.reason) {
    case Reason::OtherBlock: return SameBlockWords(a.block, b.block);
    // The block and the name both appear in the ReasonWords text, so both must match before one
    // phrase can speak for two ports.
    case Reason::NoSuchField: return SameBlockWords(a.block, b.block) && a.name == b.name;
    case Reason::NoSuchAmmo: return a.block.ammo == b.block.ammo;
    default: return true;
  }
}

// Whether the line bears on the ten values in this reading.
bool Concerns(const LineAct& a) {
  switch (a.act) {
    case Act::Sets:
    case Act::Skips:
    case Act::Include:
    case Act::Stops: return true;
    case Act::Opens:
    case Act::Ends: return Ours(a.block);
    case Act::Drops:
      // The other reasons for dropping a line concern it at once. A line outside any block or
      // beginning with a blank counts only if it passes the last test below.
      if (a.reason != Reason::OutsideBlock && a.reason != Reason::BeginsWithBlank) return true;
      break;
    case Act::Quiet:
      if (a.reason != Reason::OtherBlock) return false;
      break;
  }
  // Reached only by the dropped and other-block readings that broke out of the switch. They matter
  // if they close a Misc or Ammo block, or if the text itself looks like a line meant for one.
  return (a.endsAfter && Ours(a.block)) || LooksLikeOurs(a.line);
}

// The note for a line every port that reads it reads alike.
std::string SameNote(const LineAct& a, std::string_view who, bool one) {
  switch (a.act) {
    case Act::Stops:
    case Act::Include: return std::string(who) + " " + Phrase(a, one);
    case Act::Sets: {
      if (a.field < 0) return "not one of the ten values; import passes over it";
      // Stays empty when the number was taken whole and no NUL was met, so an ordinary assignment
      // that is read alike draws no note.
      std::string note;
      if (!a.rest.empty())
        note = std::string(who) + " takes " + std::to_string(a.number) + " and ignores the rest, " + Quoted(a.rest);
      if (a.hadNul) note += std::string(note.empty() ? "" : "; ") + "a NUL byte in the line is left out";
      return note;
    }
    case Act::Drops: return std::string(who) + " passes over it (" + ReasonWords(a) + ")";
    case Act::Skips: return std::string(who) + " skips the block (" + ReasonWords(a) + ")";
    case Act::Quiet:
      if (a.reason == Reason::OtherBlock)
        return std::string(who) + " reads it as part of " + BlockWords(a.block) +
               "; a block begins only after a blank line";
      return {};
    // Opening or ending a block alike needs no words, and the empty text tells the caller so.
    default: return {};
  }
}

std::string Names(const std::vector<Port>& ports) {
  std::string s;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // The last name is joined with " and ", the earlier ones with a comma: three ports give "A, B
    // and C", two give "A and B".
    if (i > 0) s += i + 1 == ports.size() ? " and " : ", ";
    s += NameOf(ports[i]);
  }
  return s;
}

}  // namespace

bool SameReading(const LineAct& a, const LineAct& b) {
  if (a.act == Act::Ends && b.act == Act::Ends) return true;
  if (SetsNothing(a) && SetsNothing(b)) {
    // A line that ends the block in one reading and is read at the top in
    // the other: the block ended there or one line before.
    if (Ends(a) != Ends(b)) return (Ends(a) ? b : a).block.kind == BlockKind::None;
    return SaySame(a, b);
  }
  // Just one side is Act::Ends here. The other agrees if it changes no value and leaves no block
  // open, either by ending it too or by being outside one already.
  if (a.act == Act::Ends || b.act == Act::Ends) {
    const LineAct& other = a.act == Act::Ends ? b : a;
    return SetsNothing(other) && (Ends(other) || other.block.kind == BlockKind::None);
  }
  if (a.act != b.act || a.endsAfter != b.endsAfter) return false;
  switch (a.act) {
    // The base and the ignored rest are not compared: ports that reach the same number in the same
    // field agree, however they got there.
    case Act::Sets: return a.field == b.field && a.number == b.number && a.reason == b.reason;
    // Two blocks that are neither Misc nor Ammo count as the same even with different labels,
    // since neither holds any of the ten values.
    case Act::Opens: return a.block == b.block || (!Ours(a.block) && !Ours(b.block));
    case Act::Stops: return a.reason == b.reason;
    default: return true;
  }
}

LineWords LineNote(const Readings& r, const std::array<bool, 4>& gone, bool again) {
  bool concerns = false;
  // One port for which the line matters is enough, and the note then covers the other ports as
  // well.
  for (const LineAct* a : r) concerns = concerns || (a && Concerns(*a));
  // The ports by reading, in their order.
  std::vector<std::pair<const LineAct*, std::vector<Port>>> groups;
  std::vector<Port> unread;
  for (Port p : kPorts) {
    const LineAct* a = r[static_cast<std::size_t>(p)];
    if (!a) {
      // A null reading has two meanings. A port marked in `gone` is left out of the note, while
      // one that is not has taken the line as text of a Text block and is named for it.
      if (!gone[static_cast<std::size_t>(p)]) unread.push_back(p);
      continue;
    }
    auto g = groups.begin();
    while (g != groups.end() && !SameReading(*g->first, *a)) ++g;
    if (g == groups.end()) {
      groups.push_back({a, {p}});
    } else {
      g->second.push_back(p);
    }
  }
  if (groups.empty()) return {};
  // Where ports read the line before (the first piece of it), what the
  // others do with this piece is theirs alone.
  if (groups.size() == 1 && unread.empty() && !again) {
    if (!concerns) return {};
    // "every port" takes a singular verb, so it is passed on as one, just as a single named port
    // is.
    const bool all = groups[0].second.size() == kPorts.size();
    return {
        SameNote(*groups[0].first, all ? "every port" : Names(groups[0].second), all || groups[0].second.size() == 1),
        false};
  }
  if (!concerns) return {};
  std::string note;
  bool nul = false;
  for (const auto& [a, ports] : groups) {
    note += (note.empty() ? "" : "; ") + Names(ports) + " " + Phrase(*a, ports.size() == 1);
    nul = nul || a->hadNul;
  }
  if (!unread.empty())
    note += "; " + Names(unread) + " " + Verb("read", unread.size() == 1) + " it as part of a Text block's text";
  if (nul) note += "; a NUL byte: chocolate-doom and crispy-doom leave it out, dsda-doom and woof end the line there";
  // Parted is also true with a single group, when another port read the line as text or `again` is
  // set.
  return {note, true};
}

std::string IncludeNotReadWords() { return "; import does not read it, so nothing it sets is written"; }

std::string TakenWords(Port taken) { return "; import takes " + std::string(NameOf(taken)) + "'s"; }

std::string WithNote(const std::string& note, std::string_view raw, const std::string& words, bool again) {
  const std::string said = (again ? "in the rest of the line, " : "") + words;
  return note.empty() ? Quoted(raw) + ": " + said : note + "; then " + said;
}

std::string TakenInsteadWords(const std::string& note, std::string_view raw, Port taken) {
  return (note.empty() ? Quoted(raw) + ": chocolate-doom refuses the whole patch" : note) + "; import takes " +
         std::string(NameOf(taken)) + "'s reading, which applies it";
}

std::optional<std::string> ValueProblem(const LineAct& a) {
  std::string_view v = a.value;
  // One leading sign is skipped, so "-0x10" is still seen as hex below.
  std::string_view digits = v.substr(!v.empty() && (v[0] == '+' || v[0] == '-') ? 1 : 0);
  std::string head = Quoted(a.raw) + ": " + Quoted(v);
  // This comes before the digit and range checks so that a hex value gets the advice to use
  // decimal, whatever number the port made of it. The size test guards digits[1].
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    return head + " is a hex number, which chocolate-doom reads as 0 and dsda-doom as hex; write it in decimal";
  if (v.empty()) return Quoted(a.raw) + ": nothing follows \"=\"";
  if (!a.digit) return head + " holds no number";
  // Needs a reading whose field is one of the table's, as the index is not checked here. Both ends
  // of the range are allowed values.
  const ValueRange range = Info(kPatchFields[static_cast<std::size_t>(a.field)].value).range;
  if (a.number < range.min || a.number > range.max)
    return Quoted(a.raw) + ": the value is outside " + std::to_string(range.min) + " to " + std::to_string(range.max);
  return std::nullopt;
}

std::string NoValuesWords(bool anyNotes) {
  return "it sets none of the ten values" +
         std::string(anyNotes ? " (the notes above say what the ports make of its lines)" : "");
}

std::string EveryPortStopsWords() {
  return "every port refuses the whole patch or stops on it (the notes above say where)";
}

std::string EmptyWords() { return "not a patch: the file is empty"; }

std::string CrOnlyWords() {
  return "CR-only line ends: chocolate-doom refuses such a patch and the other ports take no value from it; "
         "end its lines with LF or CR LF";
}

std::string NotAPatchWords() {
  return "not a patch: it sets none of the ten values, and it does not begin with \"" +
         std::string(kPatchSignatures[1]) + "\"";
}

std::string MoreNotesWords(std::size_t leftOut) {
  return std::to_string(leftOut) + " more lines draw a note; they are left out";
}

}  // namespace dv::patch
