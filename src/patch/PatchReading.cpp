// Reading a patch for import: the two ports' readings side by side, the
// values as chocolate-doom takes them, a note where the ports part.
#include <algorithm>
#include <map>
#include <memory>

#include "patch/PatchEscape.h"
#include "patch/PatchText.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

constexpr std::string_view kChocolate = "chocolate-doom and crispy-doom";
constexpr std::string_view kBoom = "dsda-doom and woof";

// The "Ammo " test is on the prefix alone, so "Ammo 7" counts too; the blank is needed, and plain
// "Ammo" does not count.
bool OurBlock(std::string_view block) { return block == "Misc" || block.substr(0, 5) == "Ammo "; }

// Whether the line bears on the ten values in this reading.
bool Concerns(const LineAct& a, std::string_view line) {
  // Setting, skipping and including count in whatever block they occur, while opening and ending
  // count for Misc and Ammo alone. The test on `why` compares exact text, so it must stay equal to
  // the reason the port readers give.
  switch (a.act) {
    case Act::Sets:
    case Act::Skips:
    case Act::Include: return true;
    case Act::Opens:
    case Act::Ends: return OurBlock(a.block);
    case Act::Drops: return a.why != "it is outside any block" || LooksLikeOurs(line);
    case Act::Quiet: break;
  }
  // Reached by Quiet alone: the line matters if it ends one of our blocks, or if it looks like
  // ours but falls inside another block.
  return (a.endsAfter && OurBlock(a.block)) || (a.inOther && LooksLikeOurs(line));
}

bool Same(const LineAct& c, const LineAct& b) {
  // A blank line after a block one port has ended already: the note on the
  // line that ended it says so.
  auto endedBefore = [](const LineAct& x, const LineAct& y) {
    return x.act == Act::Ends && y.act == Act::Quiet && !y.inOther && y.why.empty();
  };
  // Tested before the acts are compared, since here they differ, and both ways round, since either
  // port may be the first to end the block.
  if (endedBefore(c, b) || endedBefore(b, c)) return true;
  if (c.act != b.act || c.endsAfter != b.endsAfter || c.inOther != b.inOther) return false;
  switch (c.act) {
    // The name tells apart fields outside the ten, for which `field` is negative and says nothing
    // more.
    case Act::Sets: return c.field == b.field && c.number == b.number && SameIgnoringCase(c.name, b.name);
    case Act::Opens: return c.block == b.block || (!OurBlock(c.block) && !OurBlock(b.block));
    default: return true;
  }
}

std::string FieldLabel(int field) {
  // `field` must be an index into kPatchFields, never negative: 0 gives "Initial Health", 2 gives
  // "Ammo 0 Max ammo".
  const PatchField& f = kPatchFields[static_cast<std::size_t>(field)];
  if (f.block == "Misc") return std::string(f.name);
  return "Ammo " + std::to_string(f.number) + " " + std::string(f.name);
}

// What the ports do with the line, as a verb phrase after their names.
std::string Phrase(const LineAct& a) {
  std::string s;
  switch (a.act) {
    case Act::Sets:
      if (a.field < 0) {
        s = "set " + Quoted(a.name) + ", which is not one of the ten values";
        break;
      }
      s = "set " + FieldLabel(a.field) + " to " + std::to_string(a.number);
      // A number that differs from the decimal reading was read in another base, which the prefix
      // tells: 8 from "010" is marked octal, 16 from "0x10" hex. A signed "-010" gets no remark,
      // as the prefix is looked for at the very start.
      if (a.number != Atoi(TrimSpace(a.value)).value) {
        std::string_view v = TrimSpace(a.value);
        s += v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') ? " (read as hex)"
             : !v.empty() && v[0] == '0'                                 ? " (read as octal)"
                                                                         : "";
      }
      break;
    case Act::Drops: s = "pass over it (" + a.why + ")"; break;
    case Act::Opens: s = "open " + (OurBlock(a.block) ? a.block : Quoted(a.block)); break;
    case Act::Skips: s = "skip the block (" + a.why + ")"; break;
    case Act::Ends: s = "end the block here"; break;
    case Act::Include: s = "read the patch it names"; break;
    case Act::Quiet:
      s = a.inOther ? "read it as part of " + Quoted(a.block)
                    : "pass over it" + (a.why.empty() ? "" : " (" + a.why + ")");
      break;
  }
  if (a.endsAfter) s += ", then end the block (the line begins with a blank)";
  return s;
}

// The note for a line both read alike; empty when there is nothing to say.
std::string SameNote(const LineAct& c) {
  switch (c.act) {
    case Act::Sets: {
      if (c.field < 0) return "not one of the ten values; import passes over it";
      std::string note;
      std::string_view v = TrimSpace(c.value);
      // What follows the number is ignored by the ports but worth a note: "50 percent" leaves
      // "percent".
      std::string_view rest = TrimSpace(v.substr(Atoi(v).end));
      if (!rest.empty())
        note = "every port takes " + std::to_string(c.number) + " and ignores the rest, " + Quoted(rest);
      if (c.hadNul) note += std::string(note.empty() ? "" : "; ") + "a NUL byte in the line is left out";
      return note;
    }
    case Act::Drops: return "every port passes over it (" + c.why + ")";
    case Act::Skips: return "every port skips the block (" + c.why + ")";
    case Act::Quiet:
      if (c.inOther)
        return "every port reads it as part of " + Quoted(c.block) + "; a block begins only after a blank line";
      return {};
    default: return {};
  }
}

// The lines as the file holds them, for quoting, walked forward.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // `index` counts from 0 and must not go down between calls, as the walk cannot turn back; asking
  // for the same line again is fine. In "a\r\nb", index 0 gives "a", 1 gives "b", and 2, past the
  // last line, an empty view.
  std::string_view At(std::size_t index) {
    while (index_ < index && pos_ <= text_.size()) {
      std::size_t end = text_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
      ++index_;
    }
    if (pos_ > text_.size()) return {};
    std::string_view line = text_.substr(pos_, std::min(text_.find('\n', pos_), text_.size()) - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0, index_ = 0;
};

// A patch that draws more notes than this is no patch to fix line by line.
constexpr std::size_t kMostNotes = 1000;

// The value as the ten take it, or why not.
std::optional<std::string> ValueRefusal(const LineAct& c, std::string_view line) {
  std::string_view v = TrimSpace(c.value);
  // One sign is stepped over so that "-0x10" is also seen as hex. The hex test comes first because
  // the ports disagree on such a number even when it falls within range.
  std::string_view digits = v.substr(!v.empty() && (v[0] == '+' || v[0] == '-') ? 1 : 0);
  std::string head = Quoted(line) + ": " + Quoted(v);
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    return head + " is a hex number, which chocolate-doom reads as 0 and dsda-doom as hex; write it in decimal";
  if (v.empty()) return Quoted(line) + ": nothing follows \"=\"";
  if (!Atoi(v).ok) return head + " holds no number";
  const ValueRange range = Info(kPatchFields[static_cast<std::size_t>(c.field)].value).range;
  if (c.number < range.min || c.number > range.max)
    return Quoted(line) + ": the value is outside " + std::to_string(range.min) + " to " + std::to_string(range.max);
  return std::nullopt;
}

}  // namespace

PatchReading ReadPatch(std::string_view text) {
  PatchReading r;
  // Starts the result afresh, so a refusal made through here carries no values, taken lines or
  // notes.
  auto refuse = [&r](int line, std::string why) {
    r = PatchReading{};
    r.refusal = PatchReading::Note{line, std::move(why)};
    return r;
  };
  if (text.empty()) return refuse(0, "not a patch: the file is empty");
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos)
    return refuse(0,
                  "CR-only line ends: chocolate-doom refuses such a patch and the other ports take no value from it; "
                  "end its lines with LF or CR LF");

  std::unique_ptr<PortReader> chocolate = ChocolateReader(text);
  std::unique_ptr<PortReader> boom = BoomReader(text);
  Lines lines(text);
  std::map<int, std::string> notes;
  std::size_t leftOut = 0;
  auto note = [&](int line, const std::string& text) {
    // Once 1000 lines have notes, a new line is only counted, but a line that has one can still
    // gain more.
    if (notes.size() >= kMostNotes && !notes.count(line)) {
      ++leftOut;
      return;
    }
    std::string& n = notes[line];
    n += (n.empty() ? "" : "; ") + text;
  };
  // Asked before the first Next call, so this catches a refusal known at once, which the end of
  // this function words as a missing signature; one that arises later is noted after the loop.
  const bool unsigned_ = !chocolate->Refusal().empty();
  if (unsigned_)
    note(1, Quoted(lines.At(0)) + ": chocolate-doom refuses the whole patch: " + chocolate->Refusal() +
                "; crispy-doom, dsda-doom and woof apply it");

  // The two readings side by side, line by line; a line one of them does
  // not read is read as nothing.
  bool any = false;
  std::size_t ci = 0, bi = 0;
  LineAct ca, ba;
  bool cMore = chocolate->Next(ci, ca), bMore = boom->Next(bi, ba);
  while (cMore || bMore) {
    // Takes the lower waiting line, or the remaining reader's when the other has run out. With ci
    // 4 and bi 6, index 4 is handled with an empty `b`, and `ba` waits for 6.
    const std::size_t i = !bMore ? ci : !cMore ? bi : std::min(ci, bi);
    LineAct c, b;
    if (cMore && ci == i) {
      c = std::move(ca);
      cMore = chocolate->Next(ci, ca);
    }
    if (bMore && bi == i) {
      b = std::move(ba);
      bMore = boom->Next(bi, ba);
    }
    const std::string_view line = lines.At(i);
    const int number = static_cast<int>(i + 1);
    // Values come from `c` alone; what `b` makes of the line shows only in notes. The first
    // refused value ends the reading.
    if (c.act == Act::Sets && c.field >= 0) {
      if (std::optional<std::string> why = ValueRefusal(c, line)) return refuse(number, *why);
      // The field's index leads to its ValueId, which picks the slot. A later line for the same
      // value overwrites the earlier one, yet both line numbers stay in `taken`.
      r.values[static_cast<std::size_t>(kPatchFields[static_cast<std::size_t>(c.field)].value)] =
          static_cast<std::int32_t>(c.number);
      r.taken.push_back(number);
      any = true;
    }
    if (!Concerns(c, line) && !Concerns(b, line)) continue;
    std::string text =
        Same(c, b) ? SameNote(c)
                   : std::string(kChocolate) + " " + Phrase(c) + "; " + std::string(kBoom) + " " + Phrase(b) +
                         (c.act == Act::Sets && c.field >= 0 ? "; import takes the former" : "") +
                         (c.hadNul ? "; a NUL byte: chocolate-doom leaves it out, the others end the line there" : "");
    if (!text.empty()) note(number, Quoted(line) + ": " + text);
  }
  if (!unsigned_ && !chocolate->Refusal().empty())
    note(0, "chocolate-doom refuses the whole patch: " + chocolate->Refusal() +
                "; crispy-doom, dsda-doom and woof apply it");
  for (auto& [line, text] : notes) r.notes.push_back({line, std::move(text)});
  if (leftOut > 0) r.notes.push_back({0, std::to_string(leftOut) + " more lines draw a note; they are left out"});

  if (!any) {
    // With neither signature nor value, nothing marks the text as a patch, so the notes on its
    // lines are dropped.
    if (unsigned_)
      return refuse(0, "not a patch: it sets none of the ten values, and it does not begin with \"" +
                           std::string(kPatchSignature) + "\"");
    // Set directly, not through `refuse`, to keep the notes that explain why nothing was taken.
    r.refusal = PatchReading::Note{
        0, "it sets none of the ten values" +
               std::string(r.notes.empty() ? "" : " (the notes above say what the ports make of its lines)")};
  }
  return r;
}

}  // namespace dv::patch
