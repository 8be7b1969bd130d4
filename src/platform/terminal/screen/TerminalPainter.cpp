/*
 * Turns a grid of cells into a short byte string that brings the terminal up to date, by comparing
 * it with a remembered picture of what is already there. Setup folds codes and attributes that
 * look alike into one value, so one comparison of Looks tells whether a cell must be sent. Paint
 * walks the rows and, where a cell differs, moves the cursor, sets the pen and writes or erases.
 * front_, pen_, row_ and col_ mirror the terminal, so code that appends bytes must update them in
 * the same step, and the returned bytes must reach the terminal in order.
 */
#include "platform/terminal/screen/TerminalPainter.h"

#include <algorithm>
#include <optional>

namespace dv {

namespace {

// Longer repeats never beat a parameterised motion.
constexpr std::size_t kRepeatLimit = 16;

// An SGR sequence with numeric parameters only, which can be joined with
// the one before it into one sequence.
bool PlainSgr(const std::string& s) {
  // The shortest sequence accepted is ESC [ 1 m, four bytes; ESC [ m has no parameter to join.
  if (s.size() < 4 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  return true;
}

std::optional<std::string> Repeat(const std::string& s, int n) {
  // No value means the motion cannot be made this way, while an empty string would count as a free
  // one. With a three-byte string, five repeats make 15 bytes and pass, six make 18 and are
  // refused.
  if (s.empty() || n <= 0 || s.size() * static_cast<std::size_t>(n) > kRepeatLimit) return std::nullopt;
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool SameStyle(const TerminalStyle& a, const TerminalStyle& b) {
  return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse;
}

}  // namespace

void TerminalPainter::Setup(const TerminalCaps& caps, ColorDepth depth, const std::array<GlyphBytes, 256>& glyphs) {
  caps_ = caps;
  depth_ = depth;
  glyphs_ = glyphs;
  for (int a = 0; a < 256; ++a) style_[static_cast<std::size_t>(a)] = StyleFor(static_cast<std::uint8_t>(a), depth);
  for (int c = 0; c < 256; ++c) {
    const GlyphBytes& g = glyphs_[static_cast<std::size_t>(c)];
    // Whatever code is drawn as a space becomes ' ', so Blank() needs to test for one value only.
    if (g.bytes == " " && !g.acs) {
      code_[static_cast<std::size_t>(c)] = ' ';
      continue;
    }
    // The lowest code with the same bytes and the same character set stands for all its doubles.
    int same = c;
    for (int d = 0; d < c; ++d)
      if (glyphs_[static_cast<std::size_t>(d)].bytes == g.bytes && glyphs_[static_cast<std::size_t>(d)].acs == g.acs) {
        same = d;
        break;
      }
    code_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(same);
  }
  for (int a = 0; a < 256; ++a) {
    int same = a;
    for (int b = 0; b < a; ++b)
      if (SameStyle(style_[static_cast<std::size_t>(a)], style_[static_cast<std::size_t>(b)])) {
        same = b;
        break;
      }
    attr_[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(same);
  }
  // A blank shows its background only; so does a steady glyph drawn in
  // its background colour.
  for (int a = 0; a < 256; ++a) {
    // The mask drops blink and foreground: 0x1F becomes 0x10, so blanks under 0x1F, 0x9E and 0x10
    // compare equal.
    blank_[static_cast<std::size_t>(a)] = attr_[static_cast<std::size_t>(a & 0x70)];
    const TerminalStyle& s = style_[static_cast<std::size_t>(a)];
    // Without colour the two halves of the attribute are compared instead, so 0x77 counts as
    // invisible and 0x17 does not. Bold is ruled out in colour because many terminals brighten
    // bold text, which would make it show.
    bool same = depth == ColorDepth::None ? (a & 0x0F) == ((a >> 4) & 0x07) : s.fg == s.bg && !s.bold;
    invisible_[static_cast<std::size_t>(a)] = same && !s.blink;
  }
  pen_ = Pen{};
  row_ = col_ = -1;
  cursorOn_ = -1;
  shape_ = -1;
  // front_ still holds the old picture, in old canonical values; the repaint makes Clear discard
  // it before the next comparison.
  repaint_ = true;
}

void TerminalPainter::SetSize(int rows, int columns) {
  termRows_ = rows;
  termCols_ = columns;
  // The drawn part is cut to the grid, while termRows_ and termCols_ keep the real size for the
  // wrap checks in Put. On a terminal 132 columns wide, column 79 is not the last one and the
  // cursor's place stays known after it.
  rows_ = std::min(rows, kRows);
  cols_ = std::min(columns, kColumns);
  repaint_ = true;
}

// front_ is kept: the cells still count as shown. When they may have been overwritten too,
// Invalidate is needed as well.
void TerminalPainter::Forget() {
  pen_ = Pen{};
  row_ = col_ = -1;
  cursorOn_ = -1;
  shape_ = -1;
}

void TerminalPainter::AssumePlain() { pen_ = Pen{kDefault, kDefault, 0, 0, 0, 0}; }

TerminalPainter::Look TerminalPainter::LookOf(const Cell& cell) const {
  std::uint8_t code = code_[cell.ch];
  // The code sits in the high byte and the attribute in the low one. If both stand for themselves,
  // 'A' under 0x1F gives 0x411F, and a space under it 0x2010.
  if (code == ' ' || invisible_[cell.attr]) return static_cast<Look>((' ' << 8) | blank_[cell.attr]);
  return static_cast<Look>((code << 8) | attr_[cell.attr]);
}

// A blank ignores foreground, bold, blink and character set, just as SetPen leaves them alone for
// one. An unknown pen value of -1 equals neither on nor off, so it never fits.
bool TerminalPainter::Fits(Look look) const {
  const TerminalStyle& s = style_[look & 0xFF];
  bool colours = depth_ == ColorDepth::None || pen_.bg == s.bg;
  if (Blank(look)) return colours && pen_.reverse == s.reverse;
  if (depth_ != ColorDepth::None && pen_.fg != s.fg) return false;
  return colours && pen_.bold == s.bold && pen_.blink == s.blink && pen_.reverse == s.reverse &&
         pen_.acs == glyphs_[look >> 8].acs;
}

void TerminalPainter::Sgr(const std::string& s) {
  if (s.empty()) return;
  bool plain = PlainSgr(s);
  // Joins only when nothing was appended since the last plain sequence. ESC [ 1 m followed by ESC
  // [ 44 m becomes ESC [ 1;44 m: the final m turns into a semicolon and the new text is added from
  // its third byte on.
  if (plain && sgrEnd_ == out_.size()) {
    out_.back() = ';';
    out_.append(s, 2, std::string::npos);
  } else {
    out_ += s;
  }
  sgrEnd_ = plain ? out_.size() : std::string::npos;
}

void TerminalPainter::ResetPen() {
  out_ += caps_.sgr0;
  sgrEnd_ = std::string::npos;
  // Where sgr0 does not leave the line-drawing set, the pen must go on saying what it said before,
  // or SetPen would skip a switch that is still needed.
  signed char acs = caps_.sgr0EndsAcs ? 0 : pen_.acs;
  AssumePlain();
  pen_.acs = acs;
}

void TerminalPainter::SetPen(Look look) {
  const TerminalStyle& s = style_[look & 0xFF];
  // Attributes are switched off before anything is switched on, because sgr0 may be the only way
  // to do it and wipes colours and the other attributes too. The tests below then see the plain
  // pen and send again what the look needs. An unknown -1 counts as on here and as off further
  // down, so it is settled either way.
  bool blank = Blank(look);
  // Bold and blink do not show on a blank: left as they are.
  bool boldOff = !blank && !s.bold && pen_.bold != 0;
  bool blinkOff = !blank && !s.blink && pen_.blink != 0;
  bool reverseOff = !s.reverse && pen_.reverse != 0;
  if ((boldOff && caps_.boldOff.empty()) || (blinkOff && caps_.blinkOff.empty()) ||
      (reverseOff && caps_.reverseOff.empty())) {
    ResetPen();
  } else {
    if (boldOff) Sgr(caps_.boldOff), pen_.bold = 0;
    if (blinkOff) Sgr(caps_.blinkOff), pen_.blink = 0;
    if (reverseOff) Sgr(caps_.reverseOff), pen_.reverse = 0;
  }
  if (!blank && s.bold && pen_.bold != 1) Sgr(caps_.bold), pen_.bold = 1;
  if (!blank && s.blink && pen_.blink != 1) Sgr(caps_.blink), pen_.blink = 1;
  if (s.reverse && pen_.reverse != 1) Sgr(caps_.reverse), pen_.reverse = 1;
  if (depth_ != ColorDepth::None) {
    int attr = look & 0xFF;
    // The strings are indexed by the PC attribute, 0x1E giving fg[14] and bg[1], but the pen
    // compares style colours, so two attributes with the same terminal colour cause no resend.
    if (!blank && pen_.fg != s.fg) Sgr(caps_.fg[static_cast<std::size_t>(attr & 0x0F)]), pen_.fg = s.fg;
    if (pen_.bg != s.bg) Sgr(caps_.bg[static_cast<std::size_t>((attr >> 4) & 0x07)]), pen_.bg = s.bg;
  }
  if (!blank) {
    bool acs = glyphs_[look >> 8].acs;
    if (pen_.acs != (acs ? 1 : 0)) {
      out_ += acs ? caps_.smacs : caps_.rmacs;
      pen_.acs = acs ? 1 : 0;
    }
  }
}

// The cells from..to-1 of a row written again as they are, when the pen
// fits them all.
std::optional<std::string> TerminalPainter::Reprint(int row, int from, int to) const {
  std::string s;
  for (int c = from; c < to; ++c) {
    // Stepping over cells by writing them again costs one byte for a plain letter, often less than
    // a motion. It works only where the picture is known and the pen already matches, since
    // nothing on screen may change.
    Look look = front_[static_cast<std::size_t>(row * kColumns + c)];
    if (look == kUnknown || c >= cols_ || !Fits(look)) return std::nullopt;
    s += Blank(look) ? std::string(" ") : glyphs_[look >> 8].bytes;
    if (s.size() > kRepeatLimit) return std::nullopt;
  }
  return s;
}

std::optional<std::string> TerminalPainter::Horizontal(int row, int from, int to) const {
  // An empty result means no motion is needed; no value means there is no way to get there.
  if (from == to) return std::string();
  std::optional<std::string> best;
  auto take = [&](std::optional<std::string> s) {
    if (s && (!best || s->size() < best->size())) best = std::move(s);
  };
  if (to > from) {
    take(Reprint(row, from, to));
    take(Repeat(caps_.cuf1, to - from));
    if (caps_.cuf) take(caps_.cuf(to - from));
  } else {
    take(Repeat(caps_.cub1, from - to));
    if (caps_.cub) take(caps_.cub(from - to));
  }
  if (caps_.hpa) take(caps_.hpa(to));
  // Going through column 0 can win: from 70 to 2, a carriage return and two reprinted letters take
  // 3 bytes, ESC [ 68 D takes 5. The inner call starts at 0, so it does not recurse again.
  if (!caps_.cr.empty() && from != 0) {
    if (auto rest = Horizontal(row, 0, to)) take(caps_.cr + *rest);
  }
  return best;
}

void TerminalPainter::MoveTo(int row, int column) {
  if (row == row_ && column == col_) return;
  // Without msgr the cursor may not be moved while attributes are on. This comes before the
  // candidates are weighed, because Reprint depends on the pen.
  if (!caps_.msgr && (pen_.bold != 0 || pen_.blink != 0 || pen_.reverse != 0)) ResetPen();
  std::string best = row == 0 && column == 0 && !caps_.home.empty() ? caps_.home : caps_.cup(row, column);
  // Relative motions need a known starting point; otherwise the absolute one stands.
  if (row_ >= 0 && col_ >= 0) {
    auto consider = [&](std::optional<std::string> vertical, int x) {
      if (!vertical || vertical->size() >= best.size()) return;
      if (auto h = Horizontal(row, x, column); h && vertical->size() + h->size() < best.size()) best = *vertical + *h;
    };
    int d = row - row_;
    if (d == 0) {
      consider(std::string(), col_);
    } else if (d > 0) {
      consider(Repeat(caps_.down, d), col_);
      consider(Repeat(caps_.nextLine, d), 0);
      if (caps_.cud) consider(caps_.cud(d), col_);
    } else {
      consider(Repeat(caps_.cuu1, -d), col_);
      if (caps_.cuu) consider(caps_.cuu(-d), col_);
    }
    if (d != 0 && caps_.vpa) consider(caps_.vpa(row), col_);
  }
  out_ += best;
  row_ = row;
  col_ = column;
}

void TerminalPainter::Put(int row, int column, Look look) {
  std::size_t i = static_cast<std::size_t>(row * kColumns + column);
  bool lastCell = row == termRows_ - 1 && column == termCols_ - 1;
  bool wrapOff = lastCell && caps_.am && !caps_.rmam.empty() && !caps_.smam.empty();
  // A terminal that wraps at once on the last cell and cannot stop it
  // would scroll: that cell stays as it is.
  if (lastCell && caps_.am && !wrapOff && !caps_.xenl) {
    // Recorded as shown although nothing was sent, or each Paint would try this cell again.
    front_[i] = look;
    return;
  }
  MoveTo(row, column);
  SetPen(look);
  if (wrapOff) out_ += caps_.rmam;
  out_ += Blank(look) ? std::string(" ") : glyphs_[look >> 8].bytes;
  if (wrapOff) out_ += caps_.smam;
  front_[i] = look;
  // After the last column the cursor may wait to wrap or have wrapped.
  if (column == termCols_ - 1)
    row_ = col_ = -1;
  else
    ++col_;
}

void TerminalPainter::Clear() {
  if (pen_.bold != 0 || pen_.blink != 0 || pen_.reverse != 0) ResetPen();
  Look black = LookOf(Cell{' ', 0x00});
  // Chosen before clearing: a terminal with background colour erase fills the screen with the
  // current background.
  if (depth_ != ColorDepth::None && pen_.bg != style_[0].bg) Sgr(caps_.bg[0]), pen_.bg = style_[0].bg;
  // Cells left unknown differ from any look, so the loop in Paint writes them all.
  front_.fill(kUnknown);
  if (!caps_.clear.empty()) {
    out_ += caps_.clear;
    row_ = col_ = 0;
    // Without background colour erase the cleared cells have the
    // terminal's default colours: every cell is written.
    if (caps_.bce || depth_ == ColorDepth::None)
      for (int r = 0; r < rows_; ++r) std::fill_n(front_.begin() + r * kColumns, cols_, black);
  }
  repaint_ = false;
}

std::string TerminalPainter::Paint(const CellGrid& cells, const CursorView& cursor) {
  out_.clear();
  sgrEnd_ = std::string::npos;
  // The console's cursor counts from 1. One outside the drawn part is treated as hidden.
  bool visible =
      cursor.visible && cursor.row >= 1 && cursor.column >= 1 && cursor.row <= rows_ && cursor.column <= cols_;
  if (!visible && cursorOn_ != 0) out_ += caps_.civis;
  if (!visible) cursorOn_ = 0;
  if (repaint_) Clear();
  for (int r = 0; r < rows_; ++r) {
    int c = 0;
    while (c < cols_) {
      std::size_t i = static_cast<std::size_t>(r * kColumns + c);
      Look look = LookOf(cells[i]);
      if (look == front_[i]) {
        ++c;
        continue;
      }
      const TerminalStyle& s = style_[look & 0xFF];
      // An erase is trusted to leave the background at most, so a reverse blank is written out.
      if (Blank(look) && !s.reverse && (caps_.bce || depth_ == ColorDepth::None) && (caps_.ech || !caps_.el.empty())) {
        // A run of the same blank can be erased instead of written.
        int end = c, last = c;
        // end passes the whole run, last stops at its final cell that needs a change. If columns
        // 10 to 29 are to be blank and 20 to 29 already are, n is 10.
        for (; end < cols_ && LookOf(cells[static_cast<std::size_t>(r * kColumns + end)]) == look; ++end)
          if (front_[static_cast<std::size_t>(r * kColumns + end)] != look) last = end;
        std::size_t n = static_cast<std::size_t>(last - c + 1);
        std::string erase;
        int covered = 0;
        // el clears up to the right edge, so it serves only a run that reaches it. A three-byte el
        // pays from four cells on.
        if (end == cols_ && !caps_.el.empty() && caps_.el.size() < n) {
          erase = caps_.el;
          covered = end - c;
        } else if (caps_.ech && caps_.ech(static_cast<int>(n)).size() + 3 <= n) {
          erase = caps_.ech(static_cast<int>(n));
          covered = static_cast<int>(n);
        }
        if (!erase.empty()) {
          MoveTo(r, c);
          SetPen(look);
          out_ += erase;
          std::fill_n(front_.begin() + static_cast<std::ptrdiff_t>(i), covered, look);
          c += covered;
          continue;
        }
      }
      Put(r, c, look);
      ++c;
    }
  }
  if (visible) {
    // Placed last, since drawing leaves the cursor wherever the last changed cell was.
    MoveTo(cursor.row - 1, cursor.column - 1);
    if (cursorOn_ != 1) out_ += caps_.cnorm;
    // Sent again each time it shows: showing it may reset the shape (the
    // Linux console's cnorm does).
    int shape = cursor.shape == CursorShape::Underline ? 0 : 1;
    if (shape != shape_ || cursorOn_ != 1) out_ += caps_.cursorShape[static_cast<std::size_t>(shape)];
    shape_ = shape;
    cursorOn_ = 1;
  }
  return out_;
}

std::string TerminalPainter::Finish() {
  out_.clear();
  // Unknown values differ from plain ones too, so a pen nobody is sure of is reset as well.
  if (pen_.fg != kDefault || pen_.bg != kDefault || pen_.bold != 0 || pen_.blink != 0 || pen_.reverse != 0 ||
      pen_.acs != 0) {
    out_ += caps_.sgr0;
    if (depth_ != ColorDepth::None) out_ += caps_.op;
  }
  Forget();
  return out_;
}

}  // namespace dv
