/*
 * Copies a terminfo entry into an object of its own and derives from it the strings, colour depth,
 * glyph bytes and cursor shape control that drawing needs. Load is where terminfo's global current
 * terminal is switched, and it puts the earlier one back before returning. The other functions
 * work from the copied strings: parameters are filled in first, then padding is removed. DepthOf
 * comes before PainterCaps, which takes its result to choose colour strings and the codes that end
 * single attributes.
 */
#include "platform/terminal/screen/Terminfo.h"

#include <climits>
#include <cstring>
#include <cwchar>

// Last: it defines a macro for every capability name.
#include <term.h>

namespace dv {

namespace {

// tigetstr gives null for a capability the entry lacks and -1 for a name that is no string
// capability.
bool Usable(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

// A string as it is sent. Padding ($<5>, $<2*/>) is for slow serial lines
// and left out: no terminal this draws on waits for it.
std::string Expand(const char* s) {
  std::string out;
  if (!Usable(s)) return out;
  for (const char* p = s; *p != '\0'; ++p) {
    // ESC [ J $<50> comes out as ESC [ J. A "$<" without a closing bracket, or with nothing
    // inside, is ordinary text and stays.
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
      if (*q == '>' && q > p + 2) {
        // p now rests on the closing bracket, and the loop's own step passes it.
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace

std::unique_ptr<Terminfo> Terminfo::Load(const char* termName, int fd) {
  // Given a null name, setupterm would take TERM from the environment instead.
  if (termName == nullptr || *termName == '\0') return nullptr;
  // setupterm replaces this global, so it is remembered and restored on failure as well as
  // success.
  TERMINAL* before = cur_term;
  int err = 0;
  // With a place for the error code, setupterm returns on failure; without one it prints a message
  // and ends the program.
  if (setupterm(termName, fd, &err) != 0) {
    set_curterm(before);
    return nullptr;
  }
  std::unique_ptr<Terminfo> info(new Terminfo);
  for (std::size_t i = 0; i < kCapCount; ++i) {
    const CapCode& code = CodeOf(static_cast<Cap>(i));
    char* name = const_cast<char*>(code.name);
    switch (code.type) {
      case CapType::String: {
        const char* s = tigetstr(name);
        info->has_[i] = Usable(s);
        // Copied, because the pointer belongs to the entry that is deleted below.
        if (info->has_[i]) info->strings_[i] = s;
        break;
      }
      // A missing number stays negative, while a flag is brought to 0 or 1, so Num can tell
      // missing from zero and Flag cannot.
      case CapType::Number: info->numbers_[i] = tigetnum(name); break;
      case CapType::Flag: info->numbers_[i] = tigetflag(name) > 0 ? 1 : 0; break;
    }
  }
  TERMINAL* loaded = cur_term;
  // Switched back before deleting, so that the global never points at a freed entry.
  set_curterm(before);
  del_curterm(loaded);
  return info;
}

std::string Terminfo::Str(Cap cap) const { return Expand(Has(cap) ? Raw(cap).c_str() : nullptr); }

// tiparm's result lives in a buffer the library uses again, and Expand copies it at once. A cup of
// ESC [ %i%p1%d;%p2%d H with 4 and 9 gives ESC [ 5;10 H, as %i makes both count from 1.
std::string FillIn(const std::string& raw, int a) { return Expand(tiparm(raw.c_str(), a)); }
std::string FillIn(const std::string& raw, int a, int b) { return Expand(tiparm(raw.c_str(), a, b)); }

std::string Terminfo::Param(Cap cap, int a) const { return Has(cap) ? FillIn(Raw(cap), a) : std::string(); }

std::string Terminfo::Param(Cap cap, int a, int b) const { return Has(cap) ? FillIn(Raw(cap), a, b) : std::string(); }

ColorDepth DepthOf(const Terminfo& info) {
  int colours = info.Num(Cap::Colors), pairs = info.Num(Cap::Pairs);
  // What curses counts as colour: both counts, and a way to set the colours.
  bool has = colours >= 0 && pairs >= 0 &&
             ((info.Has(Cap::Setf) && info.Has(Cap::Setb)) || (info.Has(Cap::Setaf) && info.Has(Cap::Setab)) ||
              info.Has(Cap::Scp));
  if (!has) return ColorDepth::None;
  // RGB is looked up as a flag, a number and a string, since entries may declare it as any of
  // them.
  bool rgb = info.Flag(Cap::RgbFlag) || info.Num(Cap::RgbNumber) > 0 || info.Has(Cap::RgbString);
  return DepthFor(true, colours, pairs, rgb);
}

TerminalCaps PainterCaps(const Terminfo& info, ColorDepth depth, const termios& modes) {
  TerminalCaps caps;
  auto str = [&info](Cap cap) { return info.Str(cap); };
  // The closures hold the strings themselves: they outlive the entry.
  auto one = [&info](Cap cap) -> TerminalCaps::Param1 {
    // An empty function tells the painter that the motion does not exist, so it is never weighed.
    if (!info.Has(cap)) return {};
    return [raw = info.Raw(cap)](int n) { return FillIn(raw, n); };
  };
  caps.cup = [raw = info.Has(Cap::Cup) ? info.Raw(Cap::Cup) : std::string()](int row, int column) {
    return raw.empty() ? std::string() : FillIn(raw, row, column);
  };
  caps.cuf = one(Cap::Cuf);
  caps.cub = one(Cap::Cub);
  caps.cud = one(Cap::Cud);
  caps.cuu = one(Cap::Cuu);
  caps.hpa = one(Cap::Hpa);
  caps.vpa = one(Cap::Vpa);
  caps.ech = one(Cap::Ech);
  caps.home = str(Cap::Home);
  caps.cuf1 = str(Cap::Cuf1);
  caps.cub1 = str(Cap::Cub1);
  caps.cuu1 = str(Cap::Cuu1);
  // A line feed's meaning depends on the terminal's output modes.
  bool post = (modes.c_oflag & OPOST) != 0;
  // These mappings happen only while OPOST is on. With ONLCR a line feed also returns to the first
  // column, so it is a nextLine and not a down.
  bool addsCr = post && (modes.c_oflag & (ONLCR | ONLRET)) != 0;
  // OCRNL would turn a carriage return into a line feed and move the cursor down, so cr is then
  // left empty.
  if (!(post && (modes.c_oflag & OCRNL) != 0)) caps.cr = str(Cap::Cr);
  std::string cud1 = str(Cap::Cud1);
  if (cud1 == "\n" && addsCr)
    caps.nextLine = cud1;
  else
    caps.down = cud1;
  if (caps.nextLine.empty() && !caps.cr.empty() && !caps.down.empty()) caps.nextLine = caps.cr + caps.down;
  caps.clear = str(Cap::Clear);
  caps.el = str(Cap::El);
  caps.sgr0 = str(Cap::Sgr0);
  caps.bold = str(Cap::Bold);
  caps.blink = str(Cap::Blink);
  caps.reverse = str(Cap::Rev);
  // Terminals with ANSI colour take the ANSI codes that end one attribute.
  auto ansi = [&info](Cap cap, const char* code) {
    // The string must be the code alone, with padding allowed behind it: ESC [ 1 m $<2> passes,
    // but a second sequence after it does not, since the short code might not end that one.
    if (!info.Has(cap)) return false;
    const char* s = info.Raw(cap).c_str();
    if (std::strncmp(s, code, std::strlen(code)) != 0) return false;
    const char* rest = s + std::strlen(code);
    return *rest == '\0' || std::strncmp(rest, "$<", 2) == 0;
  };
  // Left empty, these make the painter fall back on a full sgr0.
  if (depth != ColorDepth::None) {
    if (ansi(Cap::Bold, "\x1b[1m")) caps.boldOff = "\x1b[22m";
    if (ansi(Cap::Blink, "\x1b[5m")) caps.blinkOff = "\x1b[25m";
    if (ansi(Cap::Rev, "\x1b[7m")) caps.reverseOff = "\x1b[27m";
  }
  caps.smacs = str(Cap::Smacs);
  caps.rmacs = str(Cap::Rmacs);
  // In an xterm entry sgr0 holds ESC ( B, which is also rmacs, so one reset ends both; ResetPen
  // relies on knowing this.
  caps.sgr0EndsAcs = !caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos;
  caps.rmam = str(Cap::Rmam);
  caps.smam = str(Cap::Smam);
  caps.civis = str(Cap::Civis);
  caps.cnorm = str(Cap::Cnorm);
  caps.op = str(Cap::Op);
  if (depth != ColorDepth::None) {
    // The older setf/setb number their eight colours in PC order.
    bool setaf = info.Has(Cap::Setaf), setab = info.Has(Cap::Setab);
    for (int c = 0; c < 16; ++c) {
      auto i = static_cast<std::size_t>(c);
      if (setaf)
        caps.fg[i] = info.Param(Cap::Setaf, TerminalColor(c, depth));
      else
        caps.fg[i] = info.Param(Cap::Setf, depth == ColorDepth::Eight ? c & 7 : c);
      // Backgrounds stop at 8, as the painter takes just three bits of the attribute for them.
      if (c >= 8) continue;
      if (setab)
        caps.bg[i] = info.Param(Cap::Setab, TerminalColor(c, depth));
      else
        caps.bg[i] = info.Param(Cap::Setb, c);
    }
  }
  caps.am = info.Flag(Cap::Am);
  caps.xenl = info.Flag(Cap::Xenl);
  caps.bce = info.Flag(Cap::Bce);
  caps.msgr = info.Flag(Cap::Msgr);
  return caps;
}

std::array<GlyphBytes, 256> GlyphBytesFor(const std::array<Glyph, 256>& glyphs, const Terminfo& info) {
  // Without an alternate set the letter is still sent, but unmarked, so the painter does not try
  // to switch.
  const bool altSet = info.Has(Cap::Smacs);
  std::array<GlyphBytes, 256> out{};
  for (std::size_t c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[c];
    GlyphBytes& b = out[c];
    // The fallback, which stays if the locale cannot encode the character.
    b.bytes = std::string(1, g.ascii);
    if (g.kind == Glyph::Kind::Unicode) {
      char buffer[MB_LEN_MAX];
      std::mbstate_t state{};
      // wcrtomb follows the program's current locale, so that must be set before this is called.
      std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(g.unicode), &state);
      if (g.unicode < 0x80)
        b.bytes = std::string(1, static_cast<char>(g.unicode));
      else if (n != static_cast<std::size_t>(-1))
        b.bytes.assign(buffer, n);
    } else if (g.kind == Glyph::Kind::LineDrawing && g.acs != 0) {
      // The VT100 letter itself, as curses sends it (in the alternate set
      // where there is one): the terminal maps it to its own glyph.
      b.bytes = std::string(1, g.acs);
      b.acs = altSet;
    }
  }
  return out;
}

ShapeControl ShapeControlOf(const Terminfo& info) {
  // Ss is preferred; the Linux console is recognised by its own size sequence inside cnorm.
  if (info.Has(Cap::Ss)) return ShapeControl::Decscusr;
  if (info.Str(Cap::Cnorm).find("\x1b[?0c") != std::string::npos) return ShapeControl::LinuxSoft;
  return ShapeControl::None;
}

std::string ShapeString(const Terminfo& info, ShapeControl control, int shape) {
  switch (control) {
    case ShapeControl::Decscusr: return info.Param(Cap::Ss, shape);
    // Size 4 gives ESC [ ? 4 c.
    case ShapeControl::LinuxSoft: return "\x1b[?" + std::to_string(shape) + "c";
    case ShapeControl::None: break;
  }
  return {};
}

std::string ScreenEnter(const Terminfo& info, int rows) {
  std::string s = info.Str(Cap::Enacs);
  s += info.Str(Cap::Smcup);
  // Rows count from 0: for 50 rows the region is 0 to 49. It follows smcup, so it is set once the
  // alternate screen is up.
  s += info.Param(Cap::Csr, 0, rows - 1);
  // Without sgr0 the line-drawing set, standout and underline are each ended by their own string.
  if (info.Has(Cap::Sgr0))
    s += info.Str(Cap::Sgr0);
  else
    s += info.Str(Cap::Rmacs) + info.Str(Cap::Rmso) + info.Str(Cap::Rmul);
  s += info.Str(Cap::Rmir);
  if (info.Has(Cap::Smam) && info.Has(Cap::Rmam)) s += info.Flag(Cap::Am) ? info.Str(Cap::Smam) : info.Str(Cap::Rmam);
  return s;
}

std::string ScreenLeave(const Terminfo& info, int rows) {
  // The cursor goes down first, so that where there is no rmcup, later output starts on the bottom
  // row and not in the middle of the picture.
  return info.Param(Cap::Cup, rows - 1, 0) + info.Str(Cap::Rmcup) + "\r";
}

// Empty where the entry has neither.
std::string BellString(const Terminfo& info) { return info.Has(Cap::Bel) ? info.Str(Cap::Bel) : info.Str(Cap::Flash); }

}  // namespace dv
