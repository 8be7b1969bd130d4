#include "platform/files/StandardDescriptors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace dv {

namespace {

bool gClosed[3] = {};

}  // namespace

bool OpenClosedStandardDescriptors() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    gClosed[fd] = true;
    // The lowest free number is this one: those below are open.
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null != fd) {
      if (null >= 0) ::close(null);
      return false;
    }
  }
#endif
  return true;
}

bool StandardDescriptorWasClosed(int fd) { return fd >= 0 && fd <= 2 && gClosed[fd]; }

}  // namespace dv
