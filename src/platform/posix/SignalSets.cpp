/*
 * Recognises signals this process sent itself; null info gives false.
 */
#include "platform/posix/SignalSets.h"

namespace dv::signals {

bool FromThisProcess(const siginfo_t* info) {
  return info != nullptr && info->si_code <= 0 && info->si_pid == getpid();
}

}  // namespace dv::signals
