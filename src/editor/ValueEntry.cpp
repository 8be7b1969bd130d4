#include "editor/ValueEntry.h"

#include <optional>

#include "console/DrawBox.h"
#include "console/EditLine.h"
#include "console/NumberText.h"
#include "console/ScreenRoutines.h"
#include "editor/Layout.h"
#include "editor/Session.h"
#include "editor/TypedText.h"

namespace dv {

namespace {

enum class Variant { Integer, Long };

constexpr std::string_view kInvalidEntry = "INVALID ENTRY, PRESS A KEY...";
constexpr std::string_view kRedoFromStart = "Redo from start";

// A line with a comma outside quotes is answered below the typed line and
// read again there, without redrawing the frame.
std::string ReadTypedLine(TextConsole& console) {
  std::optional<std::string> typed = ReadTypedText(EditLine(console));
  while (!typed) {
    console.LineEnd();
    console.PrintText(kRedoFromStart, true);
    typed = ReadTypedText(EditLine(console));
  }
  return *typed;
}

void EnterValue(Session& s, Variant variant, float minValue, float maxValue, float left, float top, float frameFg,
                float frameBg, float inputFg, float inputBg, float frameStyle) {
  TextConsole& console = s.console;
  const float right = left + (variant == Variant::Integer ? kDialogIntegerWidth : kDialogLongWidth);
  const float bottom = top + kDialogHeight;
  for (;;) {
    DrawBox(console, left, top, right, bottom, frameStyle, frameFg, frameBg);

    SetPosColor(console, left + kDialogTitleIndent, top, frameFg, frameBg);
    console.PrintText("ENTER VALUE (");
    PrintNumber(console, minValue);
    if (variant == Variant::Integer) {
      console.PrintText("TO");
      PrintNumber(console, maxValue);
    } else {
      console.PrintText("TO ");
      PrintField(console, "#########", maxValue);
    }
    console.PrintText(")", true);

    SetPosColor(console, left + kDialogInputIndent, top + 1, inputFg, inputBg);
    std::string typed = ReadTypedLine(console);
    double candidate = CandidateValue(FilterChars(typed, AllowedChars));
    if (auto value = AcceptedValue(candidate, minValue, maxValue)) {
      s.EnteredValue = *value;
      return;
    }

    DrawBox(console, left, top, right, bottom, frameStyle, frameFg, frameBg);
    PrintAt(console, kInvalidEntry, left + kDialogInputIndent, top + 1, kDialogMessageFg, kDialogMessageBg);
    while (console.PollKey().empty()) console.WaitForKey();
  }
}

}  // namespace

void EnterIntegerValue(Session& s, float minValue, float maxValue, float left, float top, float frameFg, float frameBg,
                       float inputFg, float inputBg, float frameStyle) {
  EnterValue(s, Variant::Integer, minValue, maxValue, left, top, frameFg, frameBg, inputFg, inputBg, frameStyle);
}

void EnterLongValue(Session& s, float minValue, float maxValue, float left, float top, float frameFg, float frameBg,
                    float inputFg, float inputBg, float frameStyle) {
  EnterValue(s, Variant::Long, minValue, maxValue, left, top, frameFg, frameBg, inputFg, inputBg, frameStyle);
}

}  // namespace dv
