/*
 * Starts a program with its three standard streams on pipes, feeds it the given input and gathers
 * its output until both output pipes close or the deadline passes. One poll loop serves all the
 * pipes, because reading them in turn could leave the program blocked on a full one. The child is
 * then reaped and its status split into exit code and signal.
 */
#include "support/CommandRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace dvtest {

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         const CommandOptions& options) {
  CommandResult r;
  int in[2], out[2], err[2];
  // Close-on-exec drops the original descriptors in the started program, while the dup2 copies on
  // 0, 1 and 2 stay open. Otherwise the program would hold the write end of its own input and
  // never see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    r.err = "pipe failed";
    return r;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // An ignored signal stays ignored across exec, so the default is set explicitly.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(options.directory.c_str()) != 0) _exit(126);
    if (options.beforeExec) options.beforeExec();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its copies of the child's ends, or the reads below would never reach end
  // of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program that does not read its input must not end the test.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  std::size_t written = 0;
  if (options.input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  auto until = std::chrono::steady_clock::now() + options.deadline;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (poll(fds, in[1] >= 0 ? 3 : 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buf[65536];
    // A hang-up also sets revents, and the read then returns 0, which marks the stream as
    // finished.
    if (fds[0].revents) {
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
      else
        outOpen = false;
    }
    if (fds[1].revents) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n > 0)
        r.err.append(buf, static_cast<std::size_t>(n));
      else
        errOpen = false;
    }
    if (in[1] >= 0 && fds[2].revents) {
      ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == options.input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  sigaction(SIGPIPE, &before, nullptr);
  close(out[0]);
  close(err[0]);
  int status = 0;
  if (outOpen || errOpen) kill(pid, SIGKILL);  // the deadline passed
  waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status) && !(outOpen || errOpen);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

}  // namespace dvtest
