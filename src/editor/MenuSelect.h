// A framed list of MenuItems entries with a highlight bar: Up and Down move
// it, Enter leaves the item number in MenuChoice, Esc leaves 0.
#pragma once

namespace dv {

struct Session;

// Shows entries 1 to `count`, `width` characters of each, inside a frame
// from (left, top) to (left + width + 1, top + count + 1). The decision
// rests on the last character of the key text alone, so capital H and P
// move the bar like Up and Down; every other key rings the bell.
void MenuSelect(Session& s, float left, float top, float count, float width, float frameFg, float frameBg,
                float frameStyle, float itemFg, float itemBg, float highlightFg);

}  // namespace dv
