// Arbitrary sequences of console operations with arbitrary arguments on a
// console over the memory host. A small model of the cells, the cursor and the
// colours follows every operation whose effect is fixed; after each one the
// console must agree with it and keep its invariants. The console error and
// the box error end an input the way they end the program.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "console/ConsoleError.h"
#include "console/DrawBox.h"
#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "console/TextConsole.h"
#include "platform/memory/MemoryHost.h"

namespace {

using dv::Cell;
using dv::CellGrid;
using dv::CellIndex;
using dv::kColumns;
using dv::kTextRows;

// The number passed in and printed is the zero-based step of the input's loop, not the Op that ran
// there. Aborting is what makes the fuzzer record the input as a failure.
[[noreturn]] void Fail(const char* what, int op) {
  std::fprintf(stderr, "console invariant broken after op %d: %s\n", op, what);
  std::abort();
}

// Draws from four sources with equal chance: whole numbers around the screen bounds, the same plus
// a half so that ties come up often (2.5, 3.5), any bit pattern at all, and the table of edge
// values.
float ArbitraryReal(FuzzedDataProvider& in) {
  // Values where rounding or range checks tend to slip. For example, 0.49999997f is the largest
  // float below a half: adding 0.5 to it in float gives exactly 1, so rounding by "add a half and
  // truncate" would give 1 instead of 0.
  static constexpr std::array<float, 16> kOdd{std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::max(),
                                              std::numeric_limits<float>::lowest(),
                                              std::numeric_limits<float>::denorm_min(),
                                              -0.0f,
                                              1e30f,
                                              -1e30f,
                                              32767.5f,
                                              32768.5f,
                                              -32768.5f,
                                              -32769.0f,
                                              2147483648.0f,
                                              0.49999997f,
                                              80.5f};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return static_cast<float>(in.ConsumeIntegralInRange(-3, 84));
    case 1: return static_cast<float>(in.ConsumeIntegralInRange(-3, 84)) + 0.5f;
    case 2: return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
    default: return kOdd[in.ConsumeIntegralInRange<std::size_t>(0, kOdd.size() - 1)];
  }
}

// Places and colours, near the bounds or anywhere.
int ArbitraryNumber(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(-3, 84) : in.ConsumeIntegral<int>();
}

// Round to nearest, a half to even, as the console must; nullopt-like -1000000
// for what no check can accept.
long Rounded(float v) {
  // The test comes before lrint because its result is unspecified for a NaN, an infinity or a
  // value too large for long.
  if (!std::isfinite(v) || std::fabs(v) > 1e7f) return -1000000;
  return std::lrint(v);  // default rounding mode: to nearest, ties to even
}

// Foreground modulo 16 goes in bits 0 to 3, background modulo 8 in bits 4 to 6, and bit 7 is set
// for foregrounds 16 to 31. Foreground 31 on background 9 gives 0x0F, 0x10 and 0x80, so 0x9F.
// Callers check the ranges first, since a negative colour would give a meaningless byte.
std::uint8_t AttributeOf(long fg, long bg) {
  return static_cast<std::uint8_t>((fg % 16) | ((bg % 8) << 4) | (fg >= 16 ? 0x80 : 0));
}

// What the console must look like after the operations with a fixed effect.
struct Model {
  CellGrid cells{};
  // Runs from 1 to 81. 81 is the pending wrap: column 80 has been written, but the move to the
  // next row waits for the next character.
  int column = 1;
  int row = 1;
  std::uint8_t attr = 0x07;

  // On the last text row or below it, the text rows scroll up by one and the cursor ends on the
  // last text row, even if it was placed on row 50. Row 50 itself is neither read nor written
  // here.
  void NextRow() {
    column = 1;
    if (row >= kTextRows) {
      // Rows are copied from the top down, so each is read before it is overwritten.
      for (int r = 1; r < kTextRows; ++r)
        for (int c = 1; c <= kColumns; ++c) cells[CellIndex(c, r)] = cells[CellIndex(c, r + 1)];
      // The freed row takes the current attribute, not that of the text that stood there.
      for (int c = 1; c <= kColumns; ++c) cells[CellIndex(c, kTextRows)] = Cell{' ', attr};
      row = kTextRows;
    } else {
      ++row;
    }
  }
  void Raw(std::string_view text) {
    for (char ch : text) {
      // The wrap is tested before a write, not after it. Eighty characters from column 1 therefore
      // leave the cursor at 81 without scrolling, and only the next one moves to a new row.
      if (column == 81) NextRow();
      cells[CellIndex(column, row)] = Cell{static_cast<std::uint8_t>(ch), attr};
      ++column;
    }
  }
  // Text that does not fit in the rest of the row starts on the next one, unless it already begins
  // in column 1, where moving would gain nothing. From column 71 there is room for 10: ten
  // characters stay and leave the cursor at 81, eleven move down first. In pending wrap the room
  // is 0, yet empty text still does not move.
  void Text(std::string_view text, bool lineEnd) {
    int room = column == 81 ? 0 : 81 - column;
    if (static_cast<int>(text.size()) > room && column != 1) NextRow();
    Raw(text);
    if (lineEnd) NextRow();
  }
  void Take(const dv::TextConsole& console) {
    cells = console.Cells();
    column = console.CursorColumn();
    row = console.CursorRow();
    attr = console.Attribute();
  }
};

// Attributes some SetColor made (or the initial one).
struct AttributeSet {
  // Indexed by the attribute byte, so every possible value has a slot and no lookup can go out of
  // bounds.
  std::array<bool, 256> made{};
  AttributeSet() { made[0x07] = true; }
  void insert(std::uint8_t a) { made[a] = true; }
  bool contains(std::uint8_t a) const { return made[a]; }
};

// The loop draws a number from 0 to kOps - 1, so kOps has to stay last. Adding or reordering
// entries changes what stored inputs do.
enum Op {
  kMove,
  kColor,
  kText,
  kRaw,
  kLineEnd,
  kClear,
  kNumber16,
  kNumber32,
  kNumberReal,
  kField,
  kBox,
  kAt,
  kPosColor,
  kRound,
  kOps
};

// The longer limit lets one text span more than two rows of 80, which exercises wrapping and
// scrolling within a single call.
std::string ArbitraryText(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(in.ConsumeBool() ? 12 : 200); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dv::MemoryHost host;
  dv::TextConsole console(host);
  Model model;
  // A new console is expected to be blank in attribute 0x07 with the cursor at 1, 1. The optional
  // clear below must lead to the same state, so the model needs no change for it.
  model.cells.fill(Cell{' ', 0x07});
  AttributeSet attributes;
  if (in.ConsumeBool()) {
    console.SetScreenSize(80, 50);
    console.ClearScreen();
  }

  for (int step = 0; in.remaining_bytes() > 0 && step < 200; ++step) {
    const int op = in.ConsumeIntegralInRange<int>(0, kOps - 1);
    const int startRow = console.CursorRow();
    const int startColumn = console.CursorColumn();
    // The model matches the console at the start of every step, so this copy also serves as a
    // snapshot of the console. It is needed because some cases update the model before they know
    // whether the call succeeds.
    const Model before = model;
    bool writes = false;  // the op may write characters (pending wrap allowed after it)
    bool modelled = true;
    try {
      switch (op) {
        case kMove:
        case kPosColor: {
          // Separate initialisers are evaluated in order, so the bytes are always consumed in the
          // same sequence and an input replays identically. Drawing the values inside a call's
          // argument list would not guarantee that.
          int c = ArbitraryNumber(in), r = ArbitraryNumber(in);
          int fg = 0, bg = 0;
          if (op == kPosColor) fg = ArbitraryNumber(in), bg = ArbitraryNumber(in);
          long rc = c, rr = r;
          bool ok = rc >= 1 && rc <= 80 && rr >= 1 && rr <= 50;
          if (ok) model.column = static_cast<int>(rc), model.row = static_cast<int>(rr);
          try {
            if (op == kMove)
              console.MoveCursor(c, r);
            else
              dv::SetPosColor(console, c, r, fg, bg);
          } catch (const dv::ConsoleError&) {
            // Only the plain move is judged here: SetPosColor may also refuse a good position
            // because of its colours.
            if (op == kMove && ok) Fail("MoveCursor refused a position on the screen", step);
            throw;
          }
          if (!ok) Fail("MoveCursor accepted a position off the screen", step);
          if (op == kPosColor) {
            long f = fg, b = bg;
            if (!(f >= 0 && f <= 31 && b >= 0 && b <= 15)) Fail("SetColor accepted a bad colour", step);
            model.attr = AttributeOf(f, b);
            attributes.insert(model.attr);
          }
          break;
        }
        case kColor: {
          int fg = ArbitraryNumber(in), bg = ArbitraryNumber(in);
          long f = fg, b = bg;
          bool ok = f >= 0 && f <= 31 && b >= 0 && b <= 15;
          try {
            console.SetColor(fg, bg);
          } catch (const dv::ConsoleError&) {
            if (ok) Fail("SetColor refused a good colour", step);
            throw;
          }
          if (!ok) Fail("SetColor accepted a bad colour", step);
          model.attr = AttributeOf(f, b);
          attributes.insert(model.attr);
          break;
        }
        case kText: {
          std::string text = ArbitraryText(in);
          bool lineEnd = in.ConsumeBool();
          writes = true;
          console.PrintText(text, lineEnd);
          model.Text(text, lineEnd);
          // The cursor can only come to rest at 81 by writing column 80, so the last character of
          // the text must stand there. Empty text is left out, as it may have started in pending
          // wrap.
          if (!lineEnd && !text.empty() && console.CursorColumn() == 81) {
            const Cell& last = console.CellAt(80, console.CursorRow());
            if (last.ch != static_cast<std::uint8_t>(text.back()))
              Fail("pending wrap without a write in column 80", step);
          }
          break;
        }
        case kRaw: {
          std::string text = ArbitraryText(in);
          writes = true;
          console.PrintRaw(text);
          model.Raw(text);
          break;
        }
        case kLineEnd:
          console.LineEnd();
          model.NextRow();
          break;
        case kClear:
          console.ClearScreen();
          // The clear covers the whole grid, row 50 included, and uses the current attribute
          // rather than 0x07.
          model.cells.fill(Cell{' ', model.attr});
          model.column = 1, model.row = 1;
          break;
        case kNumber16:
        case kNumber32:
        case kNumberReal: {
          bool lineEnd = in.ConsumeBool();
          std::string text;
          if (op == kNumber16) {
            auto v = in.ConsumeIntegral<std::int16_t>();
            text = dv::SignedNumberText(v);
            dv::PrintNumber(console, v, lineEnd);
          } else if (op == kNumber32) {
            auto v = in.ConsumeIntegral<std::int32_t>();
            text = dv::SignedNumberText(v);
            // An independent check of the text that the model is about to rely on: 42 must give "
            // 42 " and -7 must give "-7 ".
            if (text != (v < 0 ? "" : " ") + std::to_string(v) + " ") Fail("integer text", step);
            dv::PrintNumber(console, v, lineEnd);
          } else {
            float v = ArbitraryReal(in);
            text = dv::SignedNumberText(v);
            dv::PrintNumber(console, v, lineEnd);
          }
          // The shortest valid text is three characters, such as " 0 ". This applies to NaN and
          // the infinities as well.
          if (text.size() < 3 || text.back() != ' ' || (text[0] != ' ' && text[0] != '-'))
            Fail("signed-number text without its sign position and trailing blank", step);
          writes = true;
          model.Text(text, lineEnd);
          break;
        }
        case kField: {
          std::string hashes(in.ConsumeIntegralInRange<std::size_t>(0, 20), '#');
          float v = ArbitraryReal(in);
          std::string text = dv::FieldText(hashes, v);
          // Too wide a number has an open form; a number that fits fills the field.
          if (std::isfinite(v) && std::fabs(v) < 1e7f && text.size() < hashes.size())
            Fail("field narrower than its template", step);
          writes = true;
          dv::PrintField(console, hashes, v);
          // A field goes through Raw, not Text: one that crosses column 80 is split there instead
          // of moving whole to the next row.
          model.Raw(text);
          break;
        }
        case kAt: {
          std::string text = ArbitraryText(in);
          int c = ArbitraryNumber(in), r = ArbitraryNumber(in), fg = ArbitraryNumber(in), bg = ArbitraryNumber(in);
          long rc = c, rr = r, f = fg, b = bg;
          bool ok = rc >= 1 && rc <= 80 && rr >= 1 && rr <= 50 && f >= 0 && f <= 31 && b >= 0 && b <= 15;
          writes = true;
          try {
            dv::PrintAt(console, text, c, r, fg, bg);
          } catch (const dv::ConsoleError&) {
            if (ok) Fail("PrintAt refused good arguments", step);
            // Only the cells are held to this; the cursor and the colours are not compared after a
            // refusal.
            if (console.Cells() != before.cells) Fail("a refused PrintAt wrote", step);
            throw;
          }
          if (!ok) Fail("PrintAt accepted bad arguments", step);
          model.column = static_cast<int>(rc), model.row = static_cast<int>(rr);
          model.attr = AttributeOf(f, b);
          attributes.insert(model.attr);
          // The fitting rule still applies after the move, so the text need not start at the
          // requested place. Ten characters at column 75 have room for 6 and start in column 1 of
          // the next row.
          model.Text(text, false);
          break;
        }
        case kRound: {
          // The rule DrawBox places, counts and colours with.
          float v = ArbitraryReal(in);
          // Both ends are inclusive because of the ties: -32768.5 rounds to -32768 and 32767.5
          // rounds to the even 32768, which is why the result is held in an int.
          bool inRange = std::isfinite(v) && v >= -32768.5f && v <= 32767.5f;
          int got = 0;
          try {
            got = dv::RoundHalfEven(v);
          } catch (const dv::ConsoleError&) {
            if (inRange) Fail("RoundHalfEven refused a real in the 16-bit range", step);
            // Unlike the other refusals, this one does not end the input. The step goes on to the
            // common checks, which confirm that the console is untouched.
            break;
          }
          if (!inRange) Fail("RoundHalfEven accepted a real outside the 16-bit range", step);
          if (got != Rounded(v)) Fail("a real not rounded half to even", step);
          break;
        }
        case kBox: {
          std::array<float, 7> a{};
          for (float& v : a) v = ArbitraryReal(in);
          // Half of the time the fifth argument is replaced by 1, 2 or 3, values that
          // ArbitraryReal seldom gives.
          if (in.ConsumeBool()) a[4] = static_cast<float>(in.ConsumeIntegralInRange(1, 3));
          writes = true;
          try {
            dv::DrawBox(console, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
          } catch (const dv::ConsoleError&) {
            attributes.insert(console.Attribute());  // pieces written before the refusal
            throw;
          }
          // DrawBox colours its pieces itself, so the attribute it leaves is accepted as made. Any
          // cell it drew must then carry that attribute or one already in the set.
          attributes.insert(console.Attribute());
          modelled = false;
          break;
        }
      }
    } catch (const dv::ConsoleError&) {
      // Nothing is written for the refused operation itself.
      if ((op == kMove || op == kColor) &&
          (console.Cells() != before.cells || console.Attribute() != before.attr ||
           console.CursorColumn() != before.column || console.CursorRow() != before.row))
        Fail("a refused operation changed the console", step);
      // The cursor is left out of this comparison, because a good position may already have been
      // taken when the colours are refused.
      if (op == kPosColor && (console.Cells() != before.cells || console.Attribute() != before.attr))
        Fail("a refused SetPosColor wrote or changed the colours", step);
      return 0;
    } catch (const dv::BoxErrorEnd&) {
      if (op != kBox) Fail("box error end from another operation", step);
      return 0;
    }

    const int col = console.CursorColumn(), row = console.CursorRow();
    if (col < 1 || col > 81 || row < 1 || row > 50) Fail("cursor off the grid", step);
    // Only a write puts the cursor in pending wrap; a colour change keeps it.
    if (col == 81 && !writes && !((op == kColor || op == kRound) && startColumn == 81))
      Fail("pending wrap after an operation that writes nothing", step);
    for (const Cell& cell : console.Cells())
      if (!attributes.contains(cell.attr)) Fail("a cell holds an attribute no SetColor made", step);
    if (!attributes.contains(console.Attribute())) Fail("current attribute not made by SetColor", step);
    if (op == kText || op == kRaw || op == kLineEnd || op == kNumber16 || op == kNumber32 || op == kNumberReal ||
        op == kField) {
      // Writing from the text area never reaches the bottom line.
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& now = console.CellAt(c, 50);
        const Cell& was = before.cells[CellIndex(c, 50)];
        // If the step began above row 50, that row must be unchanged. If it began on row 50, only
        // cells from the starting column onwards may differ. PrintAt is not in the list above
        // because it chooses its own row, which may be 50.
        if (now != was && (startRow != 50 || c < before.column)) Fail("row 50 changed by scrolling", step);
      }
    }
    if (modelled) {
      if (console.Cells() != model.cells) Fail("cells differ from the model", step);
      if (col != model.column || row != model.row) Fail("cursor differs from the model", step);
      if (console.Attribute() != model.attr) Fail("attribute differs from the model", step);
    } else {
      // The model does not predict what a box draws, so it adopts the console's state here.
      // Without this, the next step would be compared with a picture that lacks the box.
      model.Take(console);
    }
  }
  return 0;
}
