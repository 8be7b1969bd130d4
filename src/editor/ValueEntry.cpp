/*
 * Asks for one number in a framed dialog and repeats until the number fits the value's range. A
 * typed line goes through ReadTypedText, FilterChars, CandidateValue and AcceptedValue in turn. A
 * line that breaks the text rules is asked for again inside ReadTypedLine, while a number out of
 * range costs a message, a key press and a fresh frame.
 */
#include "editor/ValueEntry.h"

#include <optional>

#include "console/DrawBox.h"
#include "console/EditLine.h"
#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "editor/Layout.h"
#include "editor/TypedText.h"

namespace dv {

namespace {

constexpr std::string_view kInvalidEntry = "INVALID ENTRY, PRESS A KEY...";
constexpr std::string_view kRedoFromStart = "Redo from start";

// A line with a comma outside quotes is answered below the typed line and
// read again there, without redrawing the frame.
std::string ReadTypedLine(TextConsole& console) {
  std::optional<std::string> typed = ReadTypedText(EditLine(console));
  // An empty line does not come here: ReadTypedText returns it as an empty string, not as nullopt.
  while (!typed) {
    console.LineEnd();
    console.PrintText(kRedoFromStart, true);
    typed = ReadTypedText(EditLine(console));
  }
  return *typed;
}

}  // namespace

std::int32_t EnterValue(TextConsole& console, const ValueInfo& value, int row) {
  const bool narrow = value.width == Width::Int16;
  const int left = kDialogLeft;
  const int top = row - 1;
  const int right = left + (narrow ? kDialogIntegerWidth : kDialogLongWidth);
  const int bottom = top + kDialogHeight;
  const ValueRange range = value.range;
  for (;;) {
    DrawBox(console, left, top, right, bottom, kDialogFrameStyle, kDialogFrameFg, kDialogFrameBg);

    SetPosColor(console, left + kDialogTitleIndent, top, kDialogFrameFg, kDialogFrameBg);
    console.PrintText("ENTER VALUE (");
    PrintNumber(console, range.min);
    if (narrow) {
      console.PrintText("TO");
      PrintNumber(console, range.max);
    } else {
      console.PrintText("TO ");
      PrintField(console, "#########", static_cast<float>(range.max));  // a field's format is defined on reals
    }
    console.PrintText(")", true);

    SetPosColor(console, left + kDialogInputIndent, row, kDialogInputFg, kDialogInputBg);
    std::string typed = ReadTypedLine(console);
    // Filtering comes first, so 12abc3 reads as 123. Rounding down makes 12.7 into 12 and -0.5
    // into -1, which a minimum of 0 refuses. A line without digits counts as 0 and is accepted
    // where the range includes 0.
    double candidate = CandidateValue(FilterChars(typed, kAllowedChars));
    if (auto accepted = AcceptedValue(candidate, range.min, range.max)) return *accepted;

    DrawBox(console, left, top, right, bottom, kDialogFrameStyle, kDialogFrameFg, kDialogFrameBg);
    PrintAt(console, kInvalidEntry, left + kDialogInputIndent, row, kDialogMessageFg, kDialogMessageBg);
    console.ReadKey();
  }
}

}  // namespace dv
