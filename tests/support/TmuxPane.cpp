/*
 * Runs a command in a detached tmux session on a server of its own and looks at the result through
 * the tmux command line. Each query starts a new tmux client, so what it returns is a snapshot,
 * and output still on its way may be missing; CaughtUp waits for that. TmuxRun adds a scratch
 * directory in which the shell leaves the exit status and the terminal modes, to be read once
 * Ended has returned true.
 */
#include "support/TmuxPane.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dvtest {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
  // quote added and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxPane::TmuxPane(const std::string& command, int columns, int rows) {
  // Together with the process id this gives each pane its own server, so kill-server ends no other
  // pane.
  static int count = 0;
  socket_ = "dvtest-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  // The pane's shell stays after the command, so the last screen keeps the
  // modes the command left (tmux turns the cursor off in a dead pane). It
  // outlives an interrupt sent to the whole process group, as wine's console
  // sends for Ctrl+C, to note what comes after.
  ok_ = Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
             ShellQuoted("exec dash -c " + ShellQuoted("trap : INT; " + command + "; exec sleep infinity"))) == 0;
  // Asked now, because the destructor needs the path after the server is gone.
  socketPath_ = Format("#{socket_path}");
}

TmuxPane::~TmuxPane() {
  Tmux("kill-server >/dev/null 2>&1");
  // The server leaves its socket behind.
  std::error_code ec;
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ec);
}

bool TmuxPane::Available() { return std::system("tmux -V >/dev/null 2>&1 && command -v dash >/dev/null 2>&1") == 0; }

int TmuxPane::Tmux(const std::string& args) const { return std::system(("tmux -L " + socket_ + " " + args).c_str()); }

std::string TmuxPane::Output(const std::string& args) const {
  std::string out;
  if (std::FILE* p = popen(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::vector<std::string> TmuxPane::Rows(bool escapes) const {
  std::vector<std::string> rows;
  std::string all = Output(std::string("capture-pane -p") + (escapes ? " -e" : ""));
  std::size_t start = 0;
  // Rows end at newlines; text after the last one would be dropped.
  for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    rows.push_back(all.substr(start, nl - start));
  return rows;
}

std::string TmuxPane::Screen() const {
  std::string text;
  for (const auto& r : Rows()) text += r + "\n";
  return text;
}

bool TmuxPane::ShowsJoined(const std::string& text) const {
  return Output("capture-pane -p -J").find(text) != std::string::npos;
}

bool TmuxPane::RowHas(int row, const std::string& text) const {
  auto rows = Rows();
  return row >= 1 && static_cast<std::size_t>(row) <= rows.size() &&
         rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
}

std::string TmuxPane::Format(const std::string& format) const {
  std::string s = Output("display -p " + ShellQuoted(format));
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

bool TmuxPane::CaughtUp(std::chrono::milliseconds deadline) const {
  // A new mark for each call, so a title left by an earlier call cannot match. tmux handles the
  // pane's output in order, so once the title shows, whatever was written before it has been
  // processed.
  static int marks = 0;
  const std::string mark = "dvtest-mark-" + std::to_string(++marks);
  { std::ofstream(Tty()) << "\x1b]2;" << mark << "\x1b\\"; }
  return WaitUntil([&] { return Format("#{pane_title}") == mark; }, deadline);
}

// The status is written under another name and moved into place last, so when the file appears it
// is complete and modes.after exists too.
TmuxRun::TmuxRun(const std::function<std::string(const TempDir&)>& setUp, int columns, int rows)
    : TmuxPane("cd " + ShellQuoted(dir_.path()) + " && stty -g >modes.before && " + setUp(dir_) +
                   "; echo $? >status.tmp; stty -g >modes.after; mv status.tmp status",
               columns, rows) {}

bool TmuxRun::Ended(std::chrono::milliseconds deadline) const {
  return WaitUntil([&] { return std::filesystem::exists(dir_.file("status")); }, deadline);
}

// Call after Ended: std::stoi throws on the empty text of an absent file.
int TmuxRun::Status() const { return std::stoi(Slurp(dir_.file("status"))); }

bool TmuxRun::ModesRestored() const {
  const std::string before = Slurp(dir_.file("modes.before"));
  // An empty record means stty gave nothing, which must not count as a match.
  return !before.empty() && before == Slurp(dir_.file("modes.after"));
}

}  // namespace dvtest
