// The signals whose default action ends the process, as the tests know them:
// kept apart from the program's own table, so that a slip there shows up.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace dvtest {

inline std::vector<int> EndingSignals() {
  return {
      SIGTERM,   SIGINT,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
      SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP,
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
}

// A parameterised case's name: SIGTERM, SIGUSR1, ...
inline std::string SignalCaseName(const ::testing::TestParamInfo<int>& info) {
  return std::string("SIG") + sigabbrev_np(info.param);
}

}  // namespace dvtest
