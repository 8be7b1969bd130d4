// Runs a program as a user would from a shell: arguments, a working
// directory, standard input given, standard output and error kept apart.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace dvtest {

struct CommandResult {
  bool exited = false;  // false: killed, at the deadline or by a signal
  int code = -1;        // the exit code when it exited
  int signal = 0;       // the signal that ended it, if one did
  std::string out, err;
};

struct CommandOptions {
  std::string directory = ".";
  std::string input;
  // Run in the child just before the program starts (limits, signals).
  std::function<void()> beforeExec;
  std::chrono::seconds deadline = std::chrono::seconds(60);
};

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         const CommandOptions& options = {});

}  // namespace dvtest
