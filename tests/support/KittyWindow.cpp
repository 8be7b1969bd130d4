/*
 * Drives a real terminal through child processes: the constructor starts an X server, learns its
 * display number over a pipe, starts kitty on that display and keeps the X window id at which key
 * presses are aimed. ok_ ends up true only when these steps have all worked; an early return
 * leaves it false, and the destructor still stops whatever was started. Screen text comes back
 * over kitty's own socket, so reading it does not go through X.
 */
#include "support/KittyWindow.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dvtest {

namespace {

std::string Run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

using Env = std::vector<std::pair<std::string, std::string>>;

pid_t Start(const std::vector<std::string>& argv, const Env& env = {}, int displayFd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Comes after the copies to 0, 1 and 2, since open may have handed out 3 for /dev/null. The
    // call below then closes the other descriptors inherited from the test process.
    if (displayFd >= 0) dup2(displayFd, 3);
    close_range(displayFd >= 0 ? 4 : 3, ~0U, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  // kill with 0 or -1 would signal a whole group of processes, so a child that was never started
  // is skipped.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(5))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace

bool KittyWindow::Available() {
  return std::system("{ command -v kitty && command -v Xvfb && command -v xdotool; } >/dev/null 2>&1") == 0;
}

KittyWindow::KittyWindow(const std::string& command, int columns, int rows) {
  // Xvfb picks a free display and names it on the descriptor given.
  int fds[2];
  if (pipe(fds) != 0) return;
  xvfb_ = Start({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1400x24", "-nolisten", "tcp"}, {}, fds[1]);
  // The child has its own copy. With this one still open, the read below would never see the end
  // of the pipe if Xvfb died without writing.
  close(fds[1]);
  char number[32] = {};
  ssize_t n = 0;
  // Reads one byte at a time up to the newline: "99\n" leaves n at 2 and gives the display ":99".
  for (ssize_t got; n < 31 && (got = read(fds[0], number + n, 1)) == 1 && number[n] != '\n';) n += got;
  close(fds[0]);
  if (n <= 0) return;
  display_ = ":" + std::string(number, static_cast<std::size_t>(n));

  socket_ = "unix:" + dir_.file("kitty.sock");
  const Env env = {{"DISPLAY", display_}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"XDG_CONFIG_HOME", dir_.path()}};
  kitty_ = Start({"kitty",
                  "--config",
                  "NONE",
                  "-o",
                  "allow_remote_control=yes",
                  "--listen-on",
                  socket_,
                  "-o",
                  "initial_window_width=" + std::to_string(columns) + "c",
                  "-o",
                  "initial_window_height=" + std::to_string(rows) + "c",
                  "-o",
                  "remember_window_size=no",
                  "-o",
                  "command_on_bell=touch " + BellFile(),
                  "-o",
                  "enable_audio_bell=no",
                  "sh",
                  "-c",
                  command},
                 env);
  ok_ = WaitUntil([this] { return !Run("kitty @ --to " + socket_ + " ls").empty(); }, std::chrono::seconds(30));
  if (!ok_) return;
  window_ = Run("DISPLAY=" + display_ + " xdotool search --sync --pid " + std::to_string(kitty_));
  if (auto nl = window_.find('\n'); nl != std::string::npos) window_.resize(nl);
  ok_ = !window_.empty();
}

KittyWindow::~KittyWindow() {
  // kitty goes first, while its X server is still there.
  Stop(kitty_);
  Stop(xvfb_);
}

void KittyWindow::Keys(const std::string& keys) const {
  std::system(("DISPLAY=" + display_ + " xdotool windowfocus --sync " + window_ + " key --delay 20 " + keys +
               " >/dev/null 2>&1")
                  .c_str());
}

std::string KittyWindow::Screen() const { return Run("kitty @ --to " + socket_ + " get-text"); }

}  // namespace dvtest
