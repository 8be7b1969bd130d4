// Every byte meant for the terminal: queued in one buffer, written by Flush.
#pragma once

#include <string>
#include <string_view>

namespace dv {

class TerminalOutput {
 public:
  explicit TerminalOutput(int fd) : fd_(fd) {}

  void Queue(std::string_view bytes) { pending_.append(bytes); }
  // Writes what is queued. A write that fails because the terminal is gone
  // (EIO, ENXIO, EBADF) is noted, and nothing is written after it; any other
  // failure drops the rest of this flush only.
  void Flush();
  // A write found the terminal gone: the run ends as a hang-up ends it.
  bool Gone() const { return gone_; }
  int Fd() const { return fd_; }

 private:
  int fd_;
  std::string pending_;
  bool gone_ = false;
};

}  // namespace dv
