// Every terminfo capability the terminal host reads, by name: each is read
// once, when the entry is loaded, into a table indexed by this enum, so a
// misspelt capability does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv {

// clang-format off
enum class Cap : std::uint8_t {
  // Strings.
  Bel, Blink, Bold, Civis, Clear, Cnorm, Cr, Csr, Cub, Cub1, Cud, Cud1, Cuf, Cuf1, Cup, Cuu, Cuu1, Ech, El,
  Enacs, Flash, Home, Hpa, Op, Rev, Rmacs, Rmam, Rmcup, Rmir, Rmkx, Rmso, Rmul, Scp, Setab, Setaf, Setb,
  Setf, Sgr0, Smacs, Smam, Smcup, Smkx, Ss, Vpa, RgbString,
  // The keys' strings; F1 to F10 in a row.
  Kcuu1, Kcud1, Kcub1, Kcuf1, Khome, Kend, Kpp, Knp, Kich1, Kdch1, Kcbt, Kf1, Kf2, Kf3, Kf4, Kf5, Kf6, Kf7,
  Kf8, Kf9, Kf10, Kf11, Kf12, KLFT5, KRIT5, KEND5, KNXT5, KHOM5, KPRV5, KUP5, KDN5,
  // Numbers.
  Colors, Pairs, Lines, Cols, RgbNumber,
  // Flags.
  Am, Xenl, Bce, Msgr, RgbFlag,
};
// clang-format on

inline constexpr std::size_t kCapCount = static_cast<std::size_t>(Cap::RgbFlag) + 1;

enum class CapType : std::uint8_t { String, Number, Flag };

struct CapCode {
  Cap cap;
  CapType type;
  const char* name;
};

// Its type and name in the entry.
const CapCode& CodeOf(Cap cap);

}  // namespace dv
