/*
 * Keeps one asked, settled and time record per request and matches replies against them. Asked
 * opens a record, and Counts closes it with the first matching reply.
 */
#include "platform/terminal/keys/TerminalRequests.h"

namespace dv {

namespace {

// The mode DECRQM asks about.
constexpr int kSyncMode = 2026;

}  // namespace

// Asking again replaces the whole record, so a settled request is outstanding once more.
void TerminalRequests::Asked(Request r, Clock::time_point at) { At(r) = State{true, false, at}; }

bool TerminalRequests::AwaitingReply() const {
  // WindowSize is left out, as no reply kind in Counts settles it.
  for (Request r : {Request::KeyboardFlags, Request::SyncOutput, Request::CursorShape, Request::DeviceAttributes})
    if (Outstanding(r)) return true;
  return false;
}

bool TerminalRequests::Counts(const TerminalReply& reply) {
  using Kind = TerminalReply::Kind;
  Request r = Request::DeviceAttributes;
  switch (reply.kind) {
    case Kind::KeyboardFlags: r = Request::KeyboardFlags; break;
    case Kind::Mode:
      if (reply.mode != kSyncMode) return false;
      r = Request::SyncOutput;
      break;
    case Kind::CursorShape: r = Request::CursorShape; break;
    case Kind::DeviceAttributes: r = Request::DeviceAttributes; break;
  }
  if (!Outstanding(r)) return false;
  At(r).settled = true;
  // A request asked after this one keeps waiting, by its later time.
  if (r == Request::DeviceAttributes)
    for (Request earlier : {Request::KeyboardFlags, Request::SyncOutput, Request::CursorShape})
      if (Of(earlier).asked && Of(earlier).at <= Of(r).at) At(earlier).settled = true;
  return true;
}

}  // namespace dv
