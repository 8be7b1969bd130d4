// The terminal host's queries and what it does with the answers.
#include "platform/terminal/TerminalHost.h"

#include <algorithm>

namespace dv {

namespace {

// How long a terminal may take to answer the cursor shape question.
constexpr int kShapeWaitMs = 200;
// How long after the queries their answers may still come, at most: a
// slow link's, or one cut by a pause.
constexpr int kAnswerWaitMs = 1000;

constexpr std::string_view kAskFlags = "\x1b[?u";
constexpr std::string_view kAskSync = "\x1b[?2026$p";
constexpr std::string_view kAskShape = "\x1bP$q q\x1b\\";
constexpr std::string_view kAskAttributes = "\x1b[c";
// "Disambiguate escape codes", pushed on the terminal's stack and popped.
constexpr std::string_view kPushFlags = "\x1b[>1u";
constexpr std::string_view kPopFlags = "\x1b[<u";

}  // namespace

// Once per terminal, with the screen: the kitty keyboard protocol's flags,
// synchronized output, the cursor's shape where it can change, and last
// the primary device attributes, which nearly every terminal answers. Never
// awaited; answers are taken whenever they come. The Linux console reads
// the intermediate of DECRQM as text, and has neither.
void TerminalHost::AskTerminal() {
  if (requests_.WasAsked(Request::DeviceAttributes) || shapeControl_ == ShapeControl::LinuxSoft) return;
  std::string ask;
  ask += kAskFlags;
  requests_.Asked(Request::KeyboardFlags);
  ask += kAskSync;
  requests_.Asked(Request::SyncOutput);
  if (shapeControl_ == ShapeControl::Decscusr) {
    ask += kAskShape;
    requests_.Asked(Request::CursorShape);
  }
  ask += kAskAttributes;
  requests_.Asked(Request::DeviceAttributes);
  output_.Queue(ask);
  // An answer cut short may go on after an escape wait that ran out.
  input_.ExpectAnswersUntil(requests_.AskedAt(Request::DeviceAttributes) +
                            std::chrono::milliseconds(std::max(kAnswerWaitMs, escDelayMs_)));
}

void TerminalHost::TakeReplies() {
  KeyDecoder& d = input_.Decoder();
  while (auto reply = d.TakeReply()) {
    if (!requests_.Counts(*reply)) continue;
    switch (reply->kind) {
      case TerminalReply::Kind::CursorShape:
        startShape_ = reply->value;
        if (open_ && modes_->Has(Step::CursorShape)) modes_->Replace(Step::CursorShape, {}, ShapeBack());
        break;
      case TerminalReply::Kind::KeyboardFlags:
        kittyKeys_ = true;
        if (open_) EnableKittyKeys();
        break;
      case TerminalReply::Kind::Mode: syncOutput_ = reply->value == 1 || reply->value == 2; break;
      case TerminalReply::Kind::DeviceAttributes: break;
    }
  }
  if (!requests_.AwaitingReply()) input_.AnswersSettled();
}

// Keys as the protocol sends them from the next byte the terminal reads.
void TerminalHost::EnableKittyKeys() {
  if (!modes_->Has(Step::KeyboardFlags)) {
    modes_->Push(Step::KeyboardFlags, std::string(kPushFlags), std::string(kPopFlags));
    output_.Flush();
  }
  input_.Decoder().SetKittyKeys(true);
}

// Waits until `request` (all of them without one) is answered, or will not
// be, or `until`.
void TerminalHost::AwaitAnswer(std::optional<Request> request, Clock::time_point until) {
  if (!input_.Usable()) return;
  output_.Flush();
  for (;;) {
    input_.Pump();
    TakeReplies();
    if (input_.Closed()) return;
    bool waiting = request ? requests_.Outstanding(*request) : requests_.AwaitingReply();
    if (!waiting || Clock::now() >= until) return;
    input_.WaitReadable(until);
  }
}

// At the end: answers still on their way are read, up to their deadline
// counted from the queries; at once no longer once the device-attributes
// answer came, so only a quick end waits.
void TerminalHost::AwaitLateAnswers() {
  AwaitAnswer(std::nullopt, requests_.AskedAt(Request::DeviceAttributes) + std::chrono::milliseconds(kAnswerWaitMs));
}

// Before the shape is put back: a short wait for an answer not yet seen.
void TerminalHost::AwaitShapeAnswer() {
  AwaitAnswer(Request::CursorShape, requests_.AskedAt(Request::CursorShape) + std::chrono::milliseconds(kShapeWaitMs));
}

// The shape found at start, or the terminal's own default where it did not say.
std::string TerminalHost::ShapeBack() const {
  return ShapeString(*info_, ShapeControl::Decscusr, startShape_ >= 0 ? startShape_ : 0);
}

}  // namespace dv
