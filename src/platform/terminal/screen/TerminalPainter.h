// Brings a terminal up to date with the console's cells: a picture of what
// the terminal shows is kept, and only the cells that look different are
// sent, with the shortest cursor motion and only the colours and attributes
// that change. It produces bytes; the host sends them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/Host.h"
#include "platform/terminal/screen/ColorMap.h"

namespace dv {

// The terminal's control strings, expanded (padding left out); an empty
// string or function means the terminal lacks it.
struct TerminalCaps {
  using Param1 = std::function<std::string(int)>;
  std::function<std::string(int, int)> cup;  // row, column, 0-based
  Param1 cuf, cub, cud, cuu, hpa, vpa, ech;
  std::string home, cr, cuf1, cub1, cuu1;
  std::string down;      // one row down, same column
  std::string nextLine;  // column 1 of the next row
  std::string clear, el;
  std::string sgr0, bold, blink, reverse;
  std::string boldOff, blinkOff, reverseOff;  // empty: only sgr0 turns them off
  std::string smacs, rmacs;
  bool sgr0EndsAcs = false;
  std::string rmam, smam, civis, cnorm, op;
  // Each cursor shape (underline, block), sent as the cursor shows; empty
  // where the terminal cannot set it.
  std::array<std::string, 2> cursorShape{};
  std::array<std::string, 16> fg{};  // per PC colour; empty without colour
  std::array<std::string, 8> bg{};
  bool am = false, xenl = false, bce = false, msgr = true;
};

// How one code page 437 code is written: its bytes, and whether they are
// meant for the line-drawing set.
struct GlyphBytes {
  std::string bytes = " ";
  bool acs = false;
};

class TerminalPainter {
 public:
  void Setup(const TerminalCaps& caps, ColorDepth depth, const std::array<GlyphBytes, 256>& glyphs);
  // The terminal's size; the grid's top-left part that fits is drawn.
  void SetSize(int rows, int columns);
  // The next Paint clears the screen and draws every cell.
  void Invalidate() { repaint_ = true; }
  // The next Paint draws the whole screen.
  bool WholeFrameNext() const { return repaint_; }
  // Someone else wrote to the terminal: attributes, cursor place and
  // visibility are no longer known.
  void Forget();
  // Bytes that make the terminal show `cells` and `cursor`, its shape
  // included.
  std::string Paint(const CellGrid& cells, const CursorView& cursor);
  // The last Paint left the cursor showing.
  bool CursorShown() const { return cursorOn_ == 1; }
  // Bytes that hand the terminal back with plain attributes.
  std::string Finish();
  // The attributes are the terminal's plain ones (just reset by others).
  void AssumePlain();
  void AssumeCursorHidden() { cursorOn_ = 0; }

 private:
  // What a cell looks like: a canonical code and attribute; 0 is unknown.
  using Look = std::uint16_t;
  static constexpr Look kUnknown = 0;
  struct Pen {
    int fg = kNotKnown, bg = kNotKnown;
    signed char bold = -1, blink = -1, reverse = -1, acs = -1;  // -1 not known
  };
  static constexpr int kNotKnown = -0x7fffffff;
  static constexpr int kDefault = -0x7ffffffe;

  Look LookOf(const Cell& cell) const;
  static bool Blank(Look look) { return (look >> 8) == ' '; }
  bool Fits(Look look) const;  // the pen writes it as it is
  void SetPen(Look look);
  void Sgr(const std::string& s);
  void ResetPen();
  void MoveTo(int row, int column);
  std::optional<std::string> Horizontal(int row, int from, int to) const;
  std::optional<std::string> Reprint(int row, int from, int to) const;
  void Put(int row, int column, Look look);
  void Clear();

  TerminalCaps caps_;
  ColorDepth depth_ = ColorDepth::None;
  std::array<GlyphBytes, 256> glyphs_{};
  std::array<std::uint8_t, 256> code_{};   // canonical code per code
  std::array<std::uint8_t, 256> attr_{};   // canonical attribute
  std::array<std::uint8_t, 256> blank_{};  // canonical attribute of a blank
  std::array<bool, 256> invisible_{};      // a glyph in its background colour
  std::array<TerminalStyle, 256> style_{};
  std::array<Look, kColumns * kRows> front_{};
  int termRows_ = kRows, termCols_ = kColumns, rows_ = kRows, cols_ = kColumns;
  Pen pen_;
  int row_ = -1, col_ = -1;  // cursor; -1 not known
  int cursorOn_ = -1;        // -1 not known
  int shape_ = -1;           // the shape last sent; -1 none
  bool repaint_ = true;
  std::string out_;
  std::size_t sgrEnd_ = std::string::npos;  // where the last plain SGR ended
};

}  // namespace dv
