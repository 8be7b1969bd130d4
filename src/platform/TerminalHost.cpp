#include "platform/TerminalHost.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace dv {

// Placeholder until the ncurses host lands: no screen, no keys.
TerminalHost::TerminalHost() = default;
TerminalHost::~TerminalHost() = default;
bool TerminalHost::OpenScreen() { return false; }
void TerminalHost::Present(const CellGrid&, const CursorView&) {}
void TerminalHost::RestoreScreen() { open_ = false; }
void TerminalHost::Bell() {}
std::optional<Key> TerminalHost::TakeKey() { return std::nullopt; }
void TerminalHost::WaitForKey() { throw HostInterrupted{1}; }
void TerminalHost::DiscardTypeahead() {}
void TerminalHost::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool TerminalHost::StdinIsConsole() const { return isatty(0) == 1; }
bool TerminalHost::StdoutIsConsole() const { return isatty(1) == 1; }
void TerminalHost::WriteStdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(1, text.data(), text.size());
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}
void TerminalHost::DisableBreak() {}
void TerminalHost::RestoreBreak() {}

}  // namespace dv
