// A real kitty on an X display of its own (Xvfb, software rendering), with
// one window of `columns` by `rows` cells running a shell command. Keys go
// in through the X server (xdotool), as a user types them; the screen is
// read back through kitty's remote control.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/TestSupport.h"

namespace dvtest {

class KittyWindow {
 public:
  explicit KittyWindow(const std::string& command, int columns = 80, int rows = 50);
  ~KittyWindow();
  KittyWindow(const KittyWindow&) = delete;
  KittyWindow& operator=(const KittyWindow&) = delete;

  // kitty, Xvfb and xdotool are installed.
  static bool Available();

  bool ok() const { return ok_; }
  // xdotool key names, such as "Return", "alt+x", "7 5".
  void Keys(const std::string& keys) const;
  std::string Screen() const;
  bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }
  // A file that kitty touches at each bell.
  std::string BellFile() const { return dir_.file("bell"); }

 private:
  TempDir dir_;
  std::string display_, socket_, window_;
  pid_t xvfb_ = -1, kitty_ = -1;
  bool ok_ = false;
};

}  // namespace dvtest
