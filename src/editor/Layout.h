// Where the editor's screens stand and in which colours. Positions are 1-based,
// column before row.
#pragma once

namespace dv {

// The text colour numbers the screens use.
namespace color {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kRed = 4;
inline constexpr int kBrightWhite = 15;
}  // namespace color

// DrawBox's frame styles.
inline constexpr int kSingleLineFrame = 1;
inline constexpr int kDoubleLineFrame = 2;
inline constexpr int kHalfBlockFrame = 3;

// Value panel: the frame spans its origin to origin + (41, 12); row k of the
// value table stands on origin row + k, its label from origin column + 1 and
// its value's sign position at origin column + 18.
inline constexpr int kPanelLeft = 1;
inline constexpr int kPanelTop = 1;
inline constexpr int kPanelRight = kPanelLeft + 41;
inline constexpr int kPanelBottom = kPanelTop + 12;
inline constexpr int kPanelLabelColumn = kPanelLeft + 1;
inline constexpr int kPanelValueColumn = kPanelLeft + 18;
inline constexpr int kPanelFrameFg = color::kBlue;
inline constexpr int kPanelLabelFg = color::kBlue;
inline constexpr int kPanelValueFg = color::kRed;
inline constexpr int kPanelBg = color::kBlack;
inline constexpr int kPanelFrameStyle = kHalfBlockFrame;

// Menus: the main menu below the panel, the exit question beside it. Both
// show 15 characters of each entry.
inline constexpr int kMenuLeft = 1;
inline constexpr int kMenuTop = 14;
inline constexpr int kMenuWidth = 15;
inline constexpr int kConfirmLeft = kMenuLeft + 17;
inline constexpr int kMenuFrameFg = color::kBlue;
inline constexpr int kMenuFrameBg = color::kBlack;
inline constexpr int kMenuFrameStyle = kHalfBlockFrame;
inline constexpr int kMenuItemFg = color::kRed;
inline constexpr int kMenuItemBg = color::kBlack;
inline constexpr int kMenuHighlightFg = color::kBrightWhite;
// Where a menu leaves the cursor and in which colours.
inline constexpr int kMenuRestColumn = 1;
inline constexpr int kMenuRestRow = 1;
inline constexpr int kMenuRestFg = color::kBlue;
inline constexpr int kMenuRestBg = color::kBlack;

// Entry dialog: right of the main menu, its input on the chosen item's row.
// The frame is three rows high; the title starts two columns in on its top
// edge, the typing one column in on the middle row.
inline constexpr int kDialogLeft = 18;
inline constexpr int kDialogIntegerWidth = 30;  // right column = left + this
inline constexpr int kDialogLongWidth = 32;
inline constexpr int kDialogHeight = 2;  // bottom row = top + this
inline constexpr int kDialogTitleIndent = 2;
inline constexpr int kDialogInputIndent = 1;
inline constexpr int kDialogFrameFg = color::kBlue;
inline constexpr int kDialogFrameBg = color::kBlack;
inline constexpr int kDialogInputFg = color::kBrightWhite;
inline constexpr int kDialogInputBg = color::kBlack;
inline constexpr int kDialogFrameStyle = kHalfBlockFrame;
inline constexpr int kDialogMessageFg = color::kRed;
inline constexpr int kDialogMessageBg = color::kBlack;

}  // namespace dv
