// Where the editor's screens stand and in which colours. Positions are 1-based,
// column before row, as the screen routines take them: reals.
#pragma once

namespace dv {

// The text colour numbers the screens use.
namespace color {
inline constexpr float kBlack = 0;
inline constexpr float kBlue = 1;
inline constexpr float kRed = 4;
inline constexpr float kBrightWhite = 15;
}  // namespace color

// DrawBox's frame styles.
inline constexpr float kSingleLineFrame = 1;
inline constexpr float kDoubleLineFrame = 2;
inline constexpr float kHalfBlockFrame = 3;

inline constexpr float kScreenColumns = 80;
inline constexpr float kScreenRows = 50;

// Value panel: the frame spans its origin to origin + (41, 12); row k of the
// value table stands on origin row + k, its label from origin column + 1 and
// its value's sign position at origin column + 18.
inline constexpr float kPanelLeft = 1;
inline constexpr float kPanelTop = 1;
inline constexpr float kPanelRight = kPanelLeft + 41;
inline constexpr float kPanelBottom = kPanelTop + 12;
inline constexpr float kPanelLabelColumn = kPanelLeft + 1;
inline constexpr float kPanelValueColumn = kPanelLeft + 18;
inline constexpr float kPanelFrameFg = color::kBlue;
inline constexpr float kPanelLabelFg = color::kBlue;
inline constexpr float kPanelValueFg = color::kRed;
inline constexpr float kPanelBg = color::kBlack;
inline constexpr float kPanelFrameStyle = kHalfBlockFrame;

// Menus: the main menu below the panel, the exit question beside it. Both
// show 15 characters of each entry.
inline constexpr float kMenuLeft = 1;
inline constexpr float kMenuTop = 14;
inline constexpr float kMenuWidth = 15;
inline constexpr float kConfirmLeft = kMenuLeft + 17;
inline constexpr float kMenuFrameFg = color::kBlue;
inline constexpr float kMenuFrameBg = color::kBlack;
inline constexpr float kMenuFrameStyle = kHalfBlockFrame;
inline constexpr float kMenuItemFg = color::kRed;
inline constexpr float kMenuItemBg = color::kBlack;
inline constexpr float kMenuHighlightFg = color::kBrightWhite;
// Where a menu leaves the cursor and in which colours.
inline constexpr float kMenuRestColumn = 1;
inline constexpr float kMenuRestRow = 1;
inline constexpr float kMenuRestFg = color::kBlue;
inline constexpr float kMenuRestBg = color::kBlack;

// Entry dialog: right of the main menu, its input on the chosen item's row.
// The frame is three rows high; the title starts two columns in on its top
// edge, the typing one column in on the middle row.
inline constexpr float kDialogLeft = 18;
inline constexpr float kDialogIntegerWidth = 30;  // right column = left + this
inline constexpr float kDialogLongWidth = 32;
inline constexpr float kDialogHeight = 2;  // bottom row = top + this
inline constexpr float kDialogTitleIndent = 2;
inline constexpr float kDialogInputIndent = 1;
inline constexpr float kDialogFrameFg = color::kBlue;
inline constexpr float kDialogFrameBg = color::kBlack;
inline constexpr float kDialogInputFg = color::kBrightWhite;
inline constexpr float kDialogInputBg = color::kBlack;
inline constexpr float kDialogFrameStyle = kHalfBlockFrame;
inline constexpr float kDialogMessageFg = color::kRed;
inline constexpr float kDialogMessageBg = color::kBlack;

}  // namespace dv
