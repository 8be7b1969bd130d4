// What one run of the editor keeps from start to end.
#pragma once

#include "console/TextConsole.h"
#include "model/GameFile.h"
#include "model/GameValues.h"

namespace dv {

struct Session {
  explicit Session(Host& h) : host(h), console(h) {}

  Host& host;
  TextConsole console;
  GameFile file;
  GameValues values;
  // Set by any edit or preset, also one that leaves the values as they were.
  bool changesPending = false;
};

}  // namespace dv
