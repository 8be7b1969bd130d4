#include "console/DrawBox.h"

#include <array>
#include <cmath>
#include <string>

#include "console/ConsoleError.h"
#include "console/NumberText.h"

namespace dv {

int RoundHalfEven(float value) {
  if (!std::isfinite(value) || value < -32768.5f || value > 32767.5f) throw ConsoleError();
  float floor = std::floor(value);
  float diff = value - floor;
  float result = floor;
  if (diff > 0.5f || (diff == 0.5f && std::fmod(floor, 2.0f) != 0.0f)) result = floor + 1.0f;
  return static_cast<int>(result);
}

namespace {

struct FrameGlyphs {
  std::uint8_t left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight;
};

//                                          left right top  bottom TL   TR   BL   BR
constexpr std::array<FrameGlyphs, 3> kStyles{{{179, 179, 196, 196, 218, 191, 192, 217},    // 1 single
                                              {186, 186, 205, 205, 201, 187, 200, 188},    // 2 double
                                              {221, 222, 220, 223, 220, 220, 223, 223}}};  // 3 half block

// A run of one character; a count below 0 is the console error.
std::string Repeat(std::uint8_t ch, float count) {
  int n = RoundHalfEven(count);
  if (n < 0) throw ConsoleError();
  return std::string(static_cast<std::size_t>(n), static_cast<char>(ch));
}

std::string One(std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

// PrintAt with the arguments as reals, each rounded as it is used: a bad one
// fails where PrintAt would.
void PrintPiece(TextConsole& console, std::string_view text, float column, float row, float foreground,
                float background) {
  const int c = RoundHalfEven(column);
  const int r = RoundHalfEven(row);
  console.MoveCursor(c, r);
  const int fg = RoundHalfEven(foreground);
  const int bg = RoundHalfEven(background);
  console.SetColor(fg, bg);
  console.PrintText(text);
}

}  // namespace

void DrawBox(TextConsole& console, float left, float top, float right, float bottom, float style, float foreground,
             float background) {
  const FrameGlyphs* g = nullptr;
  if (style == 1.0f || style == 2.0f || style == 3.0f) g = &kStyles[static_cast<std::size_t>(style) - 1];
  if (g == nullptr || !(left < right) || !(top < bottom)) {
    console.PrintText("DRAWBOX ERROR:");
    for (float arg : {left, top, right, bottom, style, foreground}) PrintNumber(console, arg);
    PrintNumber(console, background, true);
    throw BoxErrorEnd{};
  }

  PrintPiece(console, Repeat(g->top, right - left), left, top, foreground, background);
  PrintPiece(console, Repeat(g->bottom, right - left), left, bottom, foreground, background);
  // Rows are reals like every other argument, rounded where they are used.
  // Each side text is made just before it is placed, so a bad count fails at
  // the first side row, after the edges.
  for (float r = top + 1.0f; r <= bottom - 1.0f; r += 1.0f) {
    std::string side = One(g->left) + Repeat(' ', right - left - 1.0f) + One(g->right);
    PrintPiece(console, side, left, r, foreground, background);
  }
  PrintPiece(console, One(g->topLeft), left, top, foreground, background);
  PrintPiece(console, One(g->bottomLeft), left, bottom, foreground, background);
  PrintPiece(console, One(g->topRight), right, top, foreground, background);
  PrintPiece(console, One(g->bottomRight), right, bottom, foreground, background);
}

}  // namespace dv
