// The small routines the readers share: case, blanks, field names, and
// numbers read the way the ports' C library reads them.
#include <algorithm>

#include "patch/PatchTable.h"
#include "patch/PortReading.h"

namespace dv::patch {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters count from 10, and 99 is above every base used here, so one "less than base" test ends a
// number at any other character.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Anything that long is out of every range, so the digits stop counting.
constexpr std::int64_t kCap = 100000000000LL;

}  // namespace

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameIgnoringCase(s.substr(0, prefix.size()), prefix);
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// With an "=" only the name before it counts, in whatever block: "max AMMO = 300" matches, "Ammo =
// 5" does not. Without one, the first word decides.
bool LooksLikeOurs(std::string_view line) {
  line = TrimSpace(line);
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    std::string_view word = line.substr(0, line.find_first_of(" \t"));
    return SameIgnoringCase(word, "Misc") || SameIgnoringCase(word, "Ammo");
  }
  std::string_view name = TrimSpace(line.substr(0, eq));
  return std::any_of(kPatchFields.begin(), kPatchFields.end(),
                     [&](const PatchField& f) { return SameIgnoringCase(f.name, name); });
}

int FieldIndex(BlockKind block, int number, std::string_view name) {
  if (block != BlockKind::Misc && block != BlockKind::Ammo) return -1;
  const std::string_view word = block == BlockKind::Misc ? "Misc" : "Ammo";
  for (std::size_t i = 0; i < kPatchFields.size(); ++i) {
    const PatchField& f = kPatchFields[i];
    // Misc fields match whatever number the block was given; Ammo fields need their own, so "Per
    // ammo" under Ammo 2 gives index 7.
    if (f.block == word && (block == BlockKind::Misc || f.number == number) && SameIgnoringCase(f.name, name))
      return static_cast<int>(i);
  }
  return -1;
}

bool OtherMiscField(std::string_view name) {
  return std::any_of(std::begin(kOtherMisc), std::end(kOtherMisc),
                     [&](std::string_view other) { return SameIgnoringCase(other, name); });
}

Scanned Atoi(std::string_view s) {
  Scanned r;
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  // One sign at most: "+-5" then has no digit and fails.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    r.ok = true;
    // Past the cap the value stands still but the digits are still consumed, so `end` lands after
    // the whole number and nothing overflows.
    if (r.value < kCap) r.value = r.value * 10 + (s[i] - '0');
  }
  if (negative) r.value = -r.value;
  // Without a digit `end` goes back to 0, even if blanks or a sign were passed.
  r.end = r.ok ? i : 0;
  return r;
}

Scanned ScanInteger(std::string_view s, int base) {
  Scanned r;
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // glibc takes "0x" with no hex digit after it as 0 and goes on after the x.
  if ((base == 0 || base == 16) && i + 1 < s.size() && s[i] == '0' && Lower(s[i + 1]) == 'x') {
    i += 2;
    base = 16;
    r.ok = true;
  } else if (base == 0) {
    // The leading 0 stays to be read as a digit, so a lone "0" is ok; "08" gives 0 and stops
    // before the 8.
    base = i < s.size() && s[i] == '0' ? 8 : 10;
  }
  r.base = base == 16 ? Base::Hex : base == 8 ? Base::Octal : Base::Decimal;
  for (; i < s.size() && DigitValue(s[i]) < base; ++i) {
    r.ok = true;
    if (r.value < kCap) r.value = r.value * base + DigitValue(s[i]);
  }
  if (negative) r.value = -r.value;
  r.end = r.ok ? i : 0;
  return r;
}

// Each attempt falls through when it finds no digit: "0x1F" is 31, "010" is 8, but "08" has no
// octal digit after the 0 and becomes decimal 8. "0x" alone ends as decimal 0 with the x left
// over.
Scanned BoomNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  std::string_view rest = s.substr(i);
  // sscanf " 0x%x", " 0X%x", " 0%o", then " %d": the first that converts.
  if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    Scanned hex = ScanInteger(rest.substr(2), 16);
    // `hex.end` counts from after the prefix, so the blanks and the two characters of "0x" are
    // added to make it an offset into `s`.
    if (hex.ok) return {true, hex.value, i + 2 + hex.end, Base::Hex};
  }
  if (!rest.empty() && rest[0] == '0') {
    Scanned octal = ScanInteger(rest.substr(1), 8);
    if (octal.ok) return {true, octal.value, i + 1 + octal.end, Base::Octal};
  }
  Scanned decimal = ScanInteger(rest, 10);
  // The default result carries the 0 that a field without a number gets, with ok false.
  if (!decimal.ok) return {};
  decimal.end += i;
  return decimal;
}

}  // namespace dv::patch
