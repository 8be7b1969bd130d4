#include "patch/PatchText.h"

#include <algorithm>
#include <cstddef>

namespace dv::patch {

namespace {

constexpr std::string_view kSignaturePrefix = "Patch File for DeHackEd v";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blocks of the format that carry none of the ten values. A line without
// "=" that starts with one of these, or with "[", opens a block.
constexpr std::string_view kOtherBlocks[] = {"Thing", "Frame",  "Pointer", "Sound",  "Weapon",
                                             "Cheat", "Sprite", "Text",    "Include"};

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\v\f";
  std::size_t first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// The line's words, split at blanks.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    std::size_t end = s.find_first_of(" \t");
    words.push_back(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  }
  return words;
}

// A patch's text in a message: printable, and short.
std::string Quoted(std::string_view s) {
  constexpr std::size_t kLongest = 60;
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size() && i < kLongest; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (s.size() > kLongest) out += "...";
  return out + "\"";
}

// Whole numbers only: an optional sign and digits. Anything that long is out
// of every range, so the digits stop counting there.
std::optional<long long> WholeNumber(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (n < 100000000000LL) n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

std::optional<int> SmallCount(std::string_view s) {
  std::optional<long long> n = WholeNumber(s);
  if (!n || *n < 0) return std::nullopt;
  return static_cast<int>(std::min<long long>(*n, 1 << 30));
}

enum class Kind { Outside, Misc, Ammo, Other };

struct Block {
  Kind kind = Kind::Outside;
  int number = 0;
  std::string label;  // as notes name it
};

// The block a line without "=" opens; nothing when it opens none.
std::optional<Block> BlockOpenedBy(std::string_view line) {
  std::vector<std::string_view> words = Words(line);
  if (line.front() == '[') return Block{Kind::Other, 0, std::string(line)};
  if (SameIgnoringCase(words[0], "Misc")) return Block{Kind::Misc, 0, "Misc"};
  if (SameIgnoringCase(words[0], "Ammo")) {
    std::optional<long long> n = words.size() > 1 ? WholeNumber(words[1]) : std::nullopt;
    if (n && *n >= 0 && *n < static_cast<long long>(kAmmoNames.size()))
      return Block{Kind::Ammo, static_cast<int>(*n), "Ammo " + std::to_string(*n)};
    return Block{Kind::Other, 0, std::string(line)};
  }
  for (std::string_view other : kOtherBlocks)
    if (SameIgnoringCase(words[0], other)) return Block{Kind::Other, 0, std::string(line)};
  return std::nullopt;
}

const PatchField* FieldOf(const Block& block, std::string_view name) {
  for (const PatchField& f : kPatchFields) {
    bool sameBlock = block.kind == Kind::Misc ? f.block == "Misc" : f.block == "Ammo" && f.number == block.number;
    if (sameBlock && SameIgnoringCase(f.name, name)) return &f;
  }
  return nullptr;
}

}  // namespace

std::string WritePatch(const GameValues& values, std::string_view source, std::string_view version) {
  std::string out;
  out += kPatchSignature;
  out += "\n# Made by doomvalues-patch ";
  out += version;
  out += " from " + Quoted(source) + "\n";
  out += "# Note: Use the pound sign ('#') to start comment lines.\n\n";
  out += "Doom version = 19\nPatch format = 6\n\n";
  out += "# Initial armor " + std::to_string(values[ValueId::InitialArmor]) +
         ": this format has no field for it, so import leaves it as the file holds it.\n";
  const PatchField* last = nullptr;
  for (const PatchField& f : kPatchFields) {
    if (!last || last->block != f.block || last->number != f.number) {
      out += "\n";
      out += f.block;
      out += " " + std::to_string(f.number);
      if (f.block == "Ammo") out += " (" + std::string(kAmmoNames[static_cast<std::size_t>(f.number)]) + ")";
      out += "\n";
    }
    out += f.name;
    out += " = " + std::to_string(values[f.value]) + "\n";
    last = &f;
  }
  return out;
}

PatchReading ReadPatch(std::string_view text) {
  PatchReading r;
  auto refuse = [&r](int line, std::string why) {
    r = PatchReading{};
    r.refusal = PatchReading::Note{line, std::move(why)};
    return r;
  };
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) return refuse(1, "not a patch: the file is empty");

  Block block;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (lineNo == 1) {
      if (!StartsIgnoringCase(line, kSignaturePrefix))
        return refuse(1, "not a patch: it does not begin with \"" + std::string(kPatchSignature) + "\"");
      continue;
    }
    if (line.empty()) {
      block = Block{};  // a blank line ends a block
      continue;
    }
    if (line.front() == '#') continue;

    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      std::optional<Block> opened = BlockOpenedBy(line);
      if (!opened) {
        if (block.kind == Kind::Misc || block.kind == Kind::Ammo)
          return refuse(lineNo, Quoted(line) + " is not a field (NAME = VALUE) of " + block.label);
        // A block this format does not know: what follows is no concern of ours.
        opened = Block{Kind::Other, 0, std::string(line)};
      }
      block = std::move(*opened);
      std::vector<std::string_view> words = Words(line);
      if (SameIgnoringCase(words[0], "Text") && words.size() == 3) {
        // The old and new texts follow as raw characters, newlines included.
        std::optional<int> a = SmallCount(words[1]), b = SmallCount(words[2]);
        if (a && b) {
          long long left = static_cast<long long>(*a) + *b;
          bool atLineStart = true;
          while (left > 0 && pos < text.size()) {
            char c = text[pos++];
            atLineStart = c == '\n';
            if (atLineStart) ++lineNo;
            if (c != '\r') --left;
          }
          if (!atLineStart) pos = std::min(text.find('\n', pos), text.size()) + 1;
        }
      }
      if (block.kind == Kind::Other && StartsIgnoringCase(line, "Include"))
        r.ignored.push_back({lineNo, Quoted(line) + " (another patch is not read)"});
      continue;
    }

    std::string_view name = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    switch (block.kind) {
      case Kind::Outside:
        if (!SameIgnoringCase(name, "Doom version") && !SameIgnoringCase(name, "Patch format"))
          r.ignored.push_back({lineNo, Quoted(name) + " outside any block"});
        break;
      case Kind::Other: r.ignored.push_back({lineNo, Quoted(name) + " in " + Quoted(block.label)}); break;
      case Kind::Misc:
      case Kind::Ammo: {
        const PatchField* field = FieldOf(block, name);
        if (!field) {
          r.ignored.push_back({lineNo, Quoted(name) + " in " + block.label});
          break;
        }
        std::optional<long long> n = WholeNumber(value);
        if (!n) return refuse(lineNo, Quoted(line) + ": " + Quoted(value) + " is not a whole number");
        const ValueRange range = Info(field->value).range;
        if (*n < range.min || *n > range.max)
          return refuse(lineNo, Quoted(line) + ": the value is outside " + std::to_string(range.min) + " to " +
                                    std::to_string(range.max));
        r.values[static_cast<std::size_t>(field->value)] = static_cast<std::int32_t>(*n);
        break;
      }
    }
  }
  return r;
}

GameValues Applied(const PatchReading& reading, GameValues values) {
  for (const ValueInfo& row : kValueTable)
    if (const auto& v = reading.values[static_cast<std::size_t>(row.id)]) values[row.id] = *v;
  return values;
}

}  // namespace dv::patch
