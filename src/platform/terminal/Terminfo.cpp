/*
 * Reads a terminal's terminfo entry through curses and turns it into the strings and flags for
 * painting, the cursor shape, the bell, and entering and leaving the screen. Curses keeps one
 * current terminal in the global cur_term, so the lookups call Select first, which lets several
 * Terminfo objects live side by side. Strings pass through Expand, where a missing capability
 * becomes an empty string that can be appended without a check.
 */
#include "platform/terminal/Terminfo.h"

#include <climits>
#include <cstring>
#include <cwchar>

// Last: it defines a macro for every capability name.
#include <term.h>

namespace dv {

namespace {

// tigetstr answers null for an absent capability and (char*)-1 for a name that is no string
// capability; neither may be dereferenced.
bool Usable(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

// A string as it is sent. Padding ($<5>, $<2*/>) is for slow serial lines
// and left out: no terminal this draws on waits for it.
std::string Expand(const char* s) {
  std::string out;
  if (!Usable(s)) return out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
      // Skips a complete padding mark only: "a$<5>b" becomes "ab", while "$<>" or a mark without
      // its '>' is copied as it stands. p stops on the '>' and the loop's ++p steps over it.
      if (*q == '>' && q > p + 2) {
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

const char* Raw(const char* cap) { return tigetstr(const_cast<char*>(cap)); }

}  // namespace

std::unique_ptr<Terminfo> Terminfo::Load(const char* termName, int fd) {
  if (termName == nullptr || *termName == '\0') return nullptr;
  // Remembered so that a failed load leaves the caller's terminal selected. A successful one
  // leaves the new terminal current.
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(termName, fd, &err) != 0) {
    set_curterm(before);
    return nullptr;
  }
  return std::unique_ptr<Terminfo>(new Terminfo(cur_term));
}

Terminfo::~Terminfo() {
  // Deselected before it is freed, so cur_term never points at freed memory and a later Select
  // compares against null.
  if (cur_term == term_) set_curterm(nullptr);
  del_curterm(term_);
}

void Terminfo::Select() const {
  if (cur_term != term_) set_curterm(term_);
}

bool Terminfo::Has(const char* cap) const {
  Select();
  return Usable(Raw(cap));
}

std::string Terminfo::Str(const char* cap) const {
  Select();
  return Expand(Raw(cap));
}

std::string Terminfo::Param(const char* cap, int a) const {
  Select();
  const char* s = Raw(cap);
  // tiparm returns a buffer that curses reuses; Expand copies it before the next call can
  // overwrite it.
  return Usable(s) ? Expand(tiparm(s, a)) : std::string();
}

std::string Terminfo::Param(const char* cap, int a, int b) const {
  Select();
  const char* s = Raw(cap);
  return Usable(s) ? Expand(tiparm(s, a, b)) : std::string();
}

int Terminfo::Num(const char* cap) const {
  Select();
  return tigetnum(const_cast<char*>(cap));
}

bool Terminfo::Flag(const char* cap) const {
  Select();
  return tigetflag(const_cast<char*>(cap)) > 0;
}

ColorDepth DepthOf(const Terminfo& info) {
  // Num gives a negative value when the capability is missing, hence the tests for >= 0.
  int colours = info.Num("colors"), pairs = info.Num("pairs");
  // What curses counts as colour: both counts, and a way to set the colours.
  bool has = colours >= 0 && pairs >= 0 &&
             ((info.Has("setf") && info.Has("setb")) || (info.Has("setaf") && info.Has("setab")) || info.Has("scp"));
  if (!has) return ColorDepth::None;
  // RGB may be declared as a flag, a number or a string, so all three forms are tried.
  bool rgb = info.Flag("RGB") || info.Num("RGB") > 0 || info.Has("RGB");
  return DepthFor(true, colours, pairs, rgb);
}

// The functions stored in caps hold a reference to info, so info must outlive the result. modes
// must be the output modes in force while painting, since they decide what a line feed does.
TerminalCaps PainterCaps(const Terminfo& info, ColorDepth depth, const termios& modes) {
  TerminalCaps caps;
  auto str = [&info](const char* name) { return info.Str(name); };
  auto one = [&info](const char* name) -> TerminalCaps::Param1 {
    if (!info.Has(name)) return {};
    return [&info, name](int n) { return info.Param(name, n); };
  };
  caps.cup = [&info](int row, int column) { return info.Param("cup", row, column); };
  caps.cuf = one("cuf");
  caps.cub = one("cub");
  caps.cud = one("cud");
  caps.cuu = one("cuu");
  caps.hpa = one("hpa");
  caps.vpa = one("vpa");
  caps.ech = one("ech");
  caps.home = str("home");
  caps.cuf1 = str("cuf1");
  caps.cub1 = str("cub1");
  caps.cuu1 = str("cuu1");
  // A line feed's meaning depends on the terminal's output modes.
  bool post = (modes.c_oflag & OPOST) != 0;
  bool addsCr = post && (modes.c_oflag & (ONLCR | ONLRET)) != 0;
  // With OCRNL the driver turns a carriage return into a line feed, so cr stays empty and is not
  // used to build nextLine below.
  if (!(post && (modes.c_oflag & OCRNL) != 0)) caps.cr = str("cr");
  std::string cud1 = str("cud1");
  // With OPOST and ONLCR, "\n" also returns to the first column: it becomes nextLine and down
  // stays empty. Without them it only moves down, and nextLine is built as cr + down, usually
  // "\r\n".
  if (cud1 == "\n" && addsCr)
    caps.nextLine = cud1;
  else
    caps.down = cud1;
  if (caps.nextLine.empty() && !caps.cr.empty() && !caps.down.empty()) caps.nextLine = caps.cr + caps.down;
  caps.clear = str("clear");
  caps.el = str("el");
  caps.sgr0 = str("sgr0");
  caps.bold = str("bold");
  caps.blink = str("blink");
  caps.reverse = str("rev");
  // Terminals with ANSI colour take the ANSI codes that end one attribute.
  auto ansi = [&info](const char* cap, const char* code) {
    info.Select();
    const char* s = Raw(cap);
    if (!Usable(s) || std::strncmp(s, code, std::strlen(code)) != 0) return false;
    const char* rest = s + std::strlen(code);
    // The code must be the whole capability, apart from padding: "\x1b[1m$<2>" passes, but a bold
    // that goes on to set something else does not, as the short off code might not undo it.
    return *rest == '\0' || std::strncmp(rest, "$<", 2) == 0;
  };
  if (depth != ColorDepth::None) {
    if (ansi("bold", "\x1b[1m")) caps.boldOff = "\x1b[22m";
    if (ansi("blink", "\x1b[5m")) caps.blinkOff = "\x1b[25m";
    if (ansi("rev", "\x1b[7m")) caps.reverseOff = "\x1b[27m";
  }
  caps.smacs = str("smacs");
  caps.rmacs = str("rmacs");
  // When sgr0 already contains rmacs, resetting the attributes also leaves the alternate character
  // set.
  caps.sgr0EndsAcs = !caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos;
  caps.rmam = str("rmam");
  caps.smam = str("smam");
  caps.civis = str("civis");
  caps.cnorm = str("cnorm");
  caps.op = str("op");
  if (depth != ColorDepth::None) {
    // The older setf/setb number their eight colours in PC order.
    bool setaf = info.Has("setaf"), setab = info.Has("setab");
    for (int c = 0; c < 16; ++c) {
      auto i = static_cast<std::size_t>(c);
      if (setaf)
        caps.fg[i] = info.Param("setaf", TerminalColor(c, depth));
      else
        caps.fg[i] = info.Param("setf", depth == ColorDepth::Eight ? c & 7 : c);
      // Backgrounds exist for the first eight colours only.
      if (c >= 8) continue;
      if (setab)
        caps.bg[i] = info.Param("setab", TerminalColor(c, depth));
      else
        caps.bg[i] = info.Param("setb", c);
    }
  }
  caps.am = info.Flag("am");
  caps.xenl = info.Flag("xenl");
  caps.bce = info.Flag("bce");
  caps.msgr = info.Flag("msgr");
  return caps;
}

std::array<GlyphBytes, 256> GlyphBytesFor(const std::array<Glyph, 256>& glyphs, const Terminfo& info) {
  const bool altSet = info.Has("smacs");
  std::array<GlyphBytes, 256> out{};
  for (std::size_t c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[c];
    GlyphBytes& b = out[c];
    b.bytes = std::string(1, g.ascii);
    if (g.kind == Glyph::Kind::Unicode) {
      char buffer[MB_LEN_MAX];
      std::mbstate_t state{};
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
  // Ss is tested first, so an entry that has both is driven through Ss.
  if (info.Has("Ss")) return ShapeControl::Decscusr;
  if (info.Str("cnorm").find("\x1b[?0c") != std::string::npos) return ShapeControl::LinuxSoft;
  return ShapeControl::None;
}

std::string ShapeString(const Terminfo& info, ShapeControl control, int shape) {
  switch (control) {
    case ShapeControl::Decscusr: return info.Param("Ss", shape);
    case ShapeControl::LinuxSoft: return "\x1b[?" + std::to_string(shape) + "c";
    case ShapeControl::None: break;
  }
  return {};
}

std::string ScreenEnter(const Terminfo& info, int rows) {
  std::string s = info.Str("enacs");
  s += info.Str("smcup");
  // Sets the scrolling region to the whole height, counted from 0: 25 rows give 0 to 24. It
  // follows smcup so that it applies to the screen just entered.
  s += info.Param("csr", 0, rows - 1);
  // Without sgr0, the alternate set, standout and underline are ended one by one.
  if (info.Has("sgr0"))
    s += info.Str("sgr0");
  else
    s += info.Str("rmacs") + info.Str("rmso") + info.Str("rmul");
  s += info.Str("rmir");
  // Sets automatic wrapping to what the am flag claims, so the terminal behaves as its entry says.
  // It is left alone unless both switches exist.
  if (info.Has("smam") && info.Has("rmam")) s += info.Flag("am") ? info.Str("smam") : info.Str("rmam");
  return s;
}

std::string ScreenLeave(const Terminfo& info, int rows) {
  // Goes to the last row before rmcup, so that where no earlier screen comes back, later output
  // starts below the picture. The final "\r" ensures the first column.
  return info.Param("cup", rows - 1, 0) + info.Str("rmcup") + "\r";
}

// Falls back to the visible flash; with neither capability the result is empty.
std::string BellString(const Terminfo& info) { return info.Has("bel") ? info.Str("bel") : info.Str("flash"); }

}  // namespace dv
