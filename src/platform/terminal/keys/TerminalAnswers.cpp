/*
 * Builds the batch of questions and later files the replies. Questions only returns the bytes and
 * marks each request as asked, so the caller has to send them; Take drains the decoder, drops the
 * replies that requests_ does not count and remembers what the others say.
 */
#include "platform/terminal/keys/TerminalAnswers.h"

namespace dv {

namespace {

constexpr std::string_view kAskFlags = "\x1b[?u";
constexpr std::string_view kAskSync = "\x1b[?2026$p";
constexpr std::string_view kAskShape = "\x1bP$q q\x1b\\";
constexpr std::string_view kAskAttributes = "\x1b[c";

}  // namespace

std::string TerminalAnswers::Questions(bool askShape) {
  // Part of each batch, so it stands for the whole of it.
  if (requests_.WasAsked(Request::DeviceAttributes)) return {};
  std::string ask;
  ask += kAskFlags;
  requests_.Asked(Request::KeyboardFlags);
  ask += kAskSync;
  requests_.Asked(Request::SyncOutput);
  if (askShape) {
    ask += kAskShape;
    requests_.Asked(Request::CursorShape);
  }
  ask += kAskAttributes;
  requests_.Asked(Request::DeviceAttributes);
  return ask;
}

TerminalAnswers::News TerminalAnswers::Take(KeyDecoder& decoder) {
  News news;
  while (auto reply = decoder.TakeReply()) {
    if (!requests_.Counts(*reply)) continue;
    switch (reply->kind) {
      case TerminalReply::Kind::CursorShape:
        startShape_ = reply->value;
        news.cursorShape = true;
        break;
      case TerminalReply::Kind::KeyboardFlags:
        // The answer itself is the proof, whatever flags it carries.
        kittyKeys_ = true;
        news.kittyKeys = true;
        break;
      case TerminalReply::Kind::Mode: syncOutput_ = reply->value == 1 || reply->value == 2; break;
      case TerminalReply::Kind::DeviceAttributes: break;
    }
  }
  return news;
}

}  // namespace dv
