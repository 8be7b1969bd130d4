// Arbitrary terminal bytes, cut into arbitrary reads with arbitrary pauses
// between them, through the key decoder, with the kitty keyboard protocol's
// forms read or not, answers to the host's queries due or not (and no longer
// due part of the way). Every key it reports must be one a
// PC keyboard can give, the bytes it holds back must stay few, and the same
// bytes read in one piece must give the same keys as long as no pause fell
// inside a sequence.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/keys/KeyDecoder.h"
#include "support/DecodableKey.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
  }
}

void Drain(dv::KeyDecoder& d, std::vector<dv::Key>& keys) {
  while (auto k = d.Next()) {
    Check(dvtest::IsDecodableKey(*k), "reported a key no keyboard gives");
    keys.push_back(*k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool utf8 = in.ConsumeBool();
  dv::KeyDecoder pieces(utf8), whole(utf8);
  const bool kitty = in.ConsumeBool();
  pieces.SetKittyKeys(kitty);
  whole.SetKittyKeys(kitty);
  const bool answersDue = in.ConsumeBool();
  pieces.ExpectAnswers(answersDue);
  whole.ExpectAnswers(answersDue);
  if (in.ConsumeBool()) {
    std::string extra = "\x1b" + in.ConsumeRandomLengthString(8);
    pieces.AddSequence(extra, dv::Key{0, 72});
    whole.AddSequence(extra, dv::Key{0, 72});
  }
  std::vector<dv::Key> keysInPieces, keysWhole;
  std::string all;
  bool paused = false;
  while (in.remaining_bytes() > 0) {
    std::string chunk = in.ConsumeRandomLengthString(64);
    all += chunk;
    pieces.Feed(chunk);
    Check(pieces.HeldBytes() <= 32, "holding back too many bytes");
    if (in.ConsumeBool()) {
      paused = paused || pieces.Pending();
      pieces.Flush();
      Check(!pieces.Pending(), "still holding bytes after a flush");
    }
    if (answersDue && in.ConsumeBool()) {  // their deadline passed: read apart from here on
      paused = true;
      pieces.ExpectAnswers(false);
    }
    Drain(pieces, keysInPieces);
  }
  pieces.Flush();
  Drain(pieces, keysInPieces);
  Check(!pieces.Pending(), "still holding bytes at the end");

  whole.Feed(all);
  whole.Flush();
  Drain(whole, keysWhole);
  if (!paused) Check(keysInPieces == keysWhole, "the way the bytes were cut changed the keys");
  return 0;
}
