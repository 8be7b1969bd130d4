/*
 * Opens the terminal, hands its descriptors to the output, the mode stack and the key input, and
 * restores the terminal at the end. Both opens and the mode read must succeed, or both descriptors
 * go back to -1 and no mode stack exists. Key mode and the break key are steps on that stack, and
 * a check before each push keeps either from being there twice.
 */
#include "platform/terminal/device/Device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/terminal/device/TerminalSignals.h"

namespace dv {

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

Device::Device(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0) {
    inFd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios start{};
    if (isatty(fd_) == 1 && tcgetattr(fd_, &start) == 0 && inFd_ >= 0) {
      output_ = TerminalOutput(fd_);
      modes_.emplace(output_, start);
      termsig::SetTerminal(fd_);
    } else {
      if (inFd_ >= 0) ::close(inFd_);
      ::close(fd_);
      fd_ = inFd_ = -1;
    }
  }
  input_ = TerminalInput(inFd_, EscDelayFromEnvironment());
  input_.Decoder() = KeyDecoder(Utf8Locale());
}

Device::~Device() {
  if (breakOff_) RestoreBreak();
  // The mode stack sends its undo strings and termios changes through fd_, so it must go before
  // the descriptor is closed.
  modes_.reset();
  if (inFd_ >= 0) ::close(inFd_);
  if (fd_ >= 0) {
    termsig::SetTerminal(-1);
    ::close(fd_);
  }
}

bool Device::IsThis(int fd) const {
  if (fd_ < 0 || isatty(fd) != 1) return false;
  // /dev/tty stands for the controlling terminal without being its device;
  // tcgetsid succeeds only on a descriptor of the controlling terminal.
  if (path_ == "/dev/tty") return tcgetsid(fd) != -1;
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || fstat(fd_, &b) != 0) return false;
  // Compares device numbers, so another path to the same terminal also matches.
  return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

TerminalAnswers::News Device::TakeAnswers(TerminalAnswers& answers) {
  TerminalAnswers::News news = answers.Take(input_.Decoder());
  if (!answers.Requests().AwaitingReply()) input_.AnswersSettled();
  return news;
}

void Device::EnterKeyMode() {
  if (modes_ && !modes_->Has(Step::KeyReading)) modes_->Push(Step::KeyReading);
}

void Device::LeaveKeyMode() {
  if (!modes_) return;
  modes_->Drop(Step::KeyReading);
  // While the screen is up DisableBreak(false) only sets the flag; the step itself is made here.
  if (breakOff_ && !modes_->Has(Step::BreakOff)) modes_->Push(Step::BreakOff);
}

void Device::DisableBreak(bool now) {
  breakOff_ = true;
  if (modes_ && now && !modes_->Has(Step::BreakOff)) modes_->Push(Step::BreakOff);
}

void Device::RestoreBreak() {
  breakOff_ = false;
  if (modes_) modes_->Drop(Step::BreakOff);
}

}  // namespace dv
