// What the terminal can do, from its terminfo entry alone: which control
// strings exist, how many colours it has, how each code page 437 glyph is
// written, how the cursor's shape is set, and the strings that take the
// screen over and give it back. No curses screen is involved.
#pragma once

#include <termios.h>

#include <array>
#include <memory>
#include <string>

#include "platform/terminal/ColorMap.h"
#include "platform/terminal/Glyphs.h"
#include "platform/terminal/TerminalPainter.h"

struct term;

namespace dv {

// One terminal's entry, loaded for one descriptor. Strings come back as
// they are sent, without padding; a missing capability is an empty string.
class Terminfo {
 public:
  // Nothing when TERM names no entry (or none at all). Writes nothing.
  static std::unique_ptr<Terminfo> Load(const char* termName, int fd);
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  bool Has(const char* cap) const;
  std::string Str(const char* cap) const;
  std::string Param(const char* cap, int a) const;
  std::string Param(const char* cap, int a, int b) const;
  int Num(const char* cap) const;
  bool Flag(const char* cap) const;
  // Makes this entry the one terminfo's own lookups (tigetstr) answer from.
  void Select() const;

 private:
  explicit Terminfo(term* t) : term_(t) {}
  term* term_;
};

ColorDepth DepthOf(const Terminfo& info);

// The painter's strings; `modes` are the output modes it draws under.
TerminalCaps PainterCaps(const Terminfo& info, ColorDepth depth, const termios& modes);

// The bytes of each glyph in the current locale's character set, line
// drawing through the terminal's alternate character set where it has one.
std::array<GlyphBytes, 256> GlyphBytesFor(const std::array<Glyph, 256>& glyphs, const Terminfo& info);

enum class ShapeControl {
  None,
  Decscusr,   // Ss: the xterm cursor styles
  LinuxSoft,  // the Linux console's own cursor sizes
};
ShapeControl ShapeControlOf(const Terminfo& info);
// The sequence for a shape in the terminal's own numbering (DECSCUSR
// number, or the Linux console's size).
std::string ShapeString(const Terminfo& info, ShapeControl control, int shape);

// Taking the screen over: the line-drawing set enabled, the alternate
// screen, a full scrolling region, plain attributes, no insert mode, the
// terminal's own wrap setting.
std::string ScreenEnter(const Terminfo& info, int rows);
// Giving it back: the cursor to the bottom row's start, the normal screen.
std::string ScreenLeave(const Terminfo& info, int rows);
// The bell, or a flash where there is no bell.
std::string BellString(const Terminfo& info);

}  // namespace dv
