/*
 * Writes the queued bytes in order, going on after short or interrupted writes until all are out
 * or a write fails; the queue is emptied either way.
 */
#include "platform/terminal/device/TerminalOutput.h"

#include <unistd.h>

#include <cerrno>

namespace dv {

void TerminalOutput::Flush() {
  std::string_view rest = pending_;
  while (!rest.empty() && !gone_) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EIO || errno == ENXIO || errno == EBADF)) gone_ = true;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  pending_.clear();
}

}  // namespace dv
