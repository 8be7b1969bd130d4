// What the terminal can do, from its terminfo entry alone: which control
// strings exist, how many colours it has, how each code page 437 glyph is
// written, how the cursor's shape is set, and the strings that take the
// screen over and give it back. No curses screen is involved.
#pragma once

#include <termios.h>

#include <array>
#include <memory>
#include <string>

#include "platform/terminal/screen/ColorMap.h"
#include "platform/terminal/screen/Glyphs.h"
#include "platform/terminal/screen/TerminalPainter.h"
#include "platform/terminal/screen/TerminfoCaps.h"

namespace dv {

// One terminal's entry, every capability read once when it is loaded for
// one descriptor; terminfo's own copy is let go at once. Strings come back
// as they are sent, without padding; a missing capability is an empty
// string, a missing number -1.
class Terminfo {
 public:
  // Nothing when TERM names no entry (or none at all). Writes nothing.
  static std::unique_ptr<Terminfo> Load(const char* termName, int fd);

  bool Has(Cap cap) const { return has_[Index(cap)]; }
  // As the entry has it, padding included.
  const std::string& Raw(Cap cap) const { return strings_[Index(cap)]; }
  std::string Str(Cap cap) const;
  std::string Param(Cap cap, int a) const;
  std::string Param(Cap cap, int a, int b) const;
  int Num(Cap cap) const { return numbers_[Index(cap)]; }
  bool Flag(Cap cap) const { return numbers_[Index(cap)] > 0; }

 private:
  Terminfo() = default;
  static std::size_t Index(Cap cap) { return static_cast<std::size_t>(cap); }
  std::array<std::string, kCapCount> strings_{};
  std::array<bool, kCapCount> has_{};
  std::array<int, kCapCount> numbers_{};  // numbers, and flags as 1 or 0
};

// Parameters filled into a string as the entry has it, padding left out.
std::string FillIn(const std::string& raw, int a);
std::string FillIn(const std::string& raw, int a, int b);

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
