// A framed list of items with a highlight bar: Up and Down move it, Enter
// chooses the item under it, Esc chooses none.
#pragma once

#include <span>
#include <string_view>

#include "console/TextConsole.h"

namespace dv {

// Where a menu stands and in which colours.
struct MenuLook {
  int left;
  int top;
  int width;  // the characters shown of each item
  int frameFg;
  int frameBg;
  int frameStyle;
  int itemFg;
  int itemBg;
  int highlightFg;
};

// Shows the items (at least one), each cut or padded to `width` characters,
// inside a frame from (left, top) to (left + width + 1, top + count + 1), and
// returns the item number chosen, from 1, or 0 after Esc. The keys are told
// apart by Key::LastCode alone; every key other than the four rings the bell.
int MenuSelect(TextConsole& console, std::span<const std::string_view> items, const MenuLook& look);

}  // namespace dv
