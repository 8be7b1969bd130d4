#include "platform/TerminalHost.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <thread>

#include "platform/TerminalSignals.h"
#include "platform/TerminfoKeys.h"

#if defined(__SANITIZE_ADDRESS__)
#define DV_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DV_LSAN 1
#endif
#endif
#ifdef DV_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace dv {

namespace {

using Clock = std::chrono::steady_clock;

// How long an xterm may take to answer a resize request.
constexpr int kResizeWaitMs = 300;
// How long a terminal may take to answer the cursor shape question.
constexpr int kQueryWaitMs = 200;

// tputs_sp hands every byte to a callback; this one collects them.
std::string* gCapture = nullptr;
int Collect(SCREEN*, int c) {
  if (gCapture) gCapture->push_back(static_cast<char>(c));
  return c;
}

bool Usable(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

std::string CapString(SCREEN* sp, const char* cap) {
  std::string out;
  if (!Usable(cap)) return out;
  gCapture = &out;
  tputs_sp(sp, cap, 1, Collect);
  gCapture = nullptr;
  return out;
}

const char* Cap(const char* name) { return tigetstr(const_cast<char*>(name)); }

bool HasRgb() {
  if (tigetflag(const_cast<char*>("RGB")) > 0) return true;
  if (tigetnum(const_cast<char*>("RGB")) > 0) return true;
  return Usable(Cap("RGB"));
}

bool WindowSize(int fd, unsigned short& rows, unsigned short& cols) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

std::string ResizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

int EscDelayFromEnvironment() {
  const char* v = std::getenv("ESCDELAY");
  if (v == nullptr || *v == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return 25;
  return static_cast<int>(ms);
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The bytes of each glyph in the locale's character set; line drawing
// through the terminal's alternate character set where it has one.
std::array<GlyphBytes, 256> GlyphBytesFor(const std::array<Glyph, 256>& glyphs, const char* smacs) {
  std::array<GlyphBytes, 256> out{};
  for (std::size_t c = 0; c < 256; ++c) {
    const Glyph& g = glyphs[c];
    GlyphBytes& b = out[c];
    b.bytes = std::string(1, g.ascii);
    if (g.kind == Glyph::Kind::Unicode) {
      char buffer[MB_LEN_MAX];
      std::mbstate_t state{};
      std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(g.unicode), &state);
      if (g.unicode < 0x80) b.bytes = std::string(1, static_cast<char>(g.unicode));
      else if (n != static_cast<std::size_t>(-1)) b.bytes.assign(buffer, n);
    } else if (g.kind == Glyph::Kind::LineDrawing) {
      chtype acs = NCURSES_ACS(static_cast<unsigned char>(g.acs));
      char ch = static_cast<char>(acs & A_CHARTEXT);
      if (ch != 0) b.bytes = std::string(1, ch);
      b.acs = ch != 0 && (acs & A_ALTCHARSET) != 0 && Usable(smacs);
    }
  }
  return out;
}

}  // namespace

TerminalHost::TerminalHost(const std::string& device) : device_(device), escDelayMs_(EscDelayFromEnvironment()) {
  termsig::Install();
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0) {
    inFd_ = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    haveStart_ = isatty(fd_) == 1 && tcgetattr(fd_, &start_) == 0;
    if (!haveStart_ || inFd_ < 0) {
      if (inFd_ >= 0) ::close(inFd_);
      ::close(fd_);
      fd_ = inFd_ = -1;
      haveStart_ = false;
    }
  }
  // The locale's character set decides how glyphs are drawn and typed text read.
  std::setlocale(LC_CTYPE, "");
  decoder_ = KeyDecoder(Utf8Locale());
}

TerminalHost::~TerminalHost() {
  RestoreScreen();
  if (breakOff_) RestoreBreak();
  termsig::SetEmergencyModes(-1, nullptr);
  if (inFd_ >= 0) ::close(inFd_);
  if (fd_ >= 0) ::close(fd_);
  termsig::Uninstall();
}

bool TerminalHost::SameTerminal(int fd) const {
  if (fd_ < 0 || isatty(fd) != 1) return false;
  // /dev/tty stands for the controlling terminal without being its device;
  // tcgetsid succeeds only on a descriptor of the controlling terminal.
  if (device_ == "/dev/tty") return tcgetsid(fd) != -1;
  struct stat a {}, b {};
  if (fstat(fd, &a) != 0 || fstat(fd_, &b) != 0) return false;
  return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

void TerminalHost::Send(std::string_view bytes) const {
  while (fd_ >= 0 && !bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The modes outside curses: those found at start, without the break key
// while it is off, and raw, unechoed key reading while a key is awaited.
void TerminalHost::ApplyShellModes() {
  if (!haveStart_) return;
  termios t = start_;
  if (breakOff_) t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  if (keyMode_) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  }
  while (tcsetattr(fd_, TCSADRAIN, &t) != 0 && errno == EINTR) {
  }
}

void TerminalHost::EnterKeyMode() {
  if (open_ || keyMode_ || !haveStart_) return;
  keyMode_ = true;
  termsig::SetEmergencyModes(fd_, &start_);
  ApplyShellModes();
}

void TerminalHost::DisableBreak() {
  if (!haveStart_) return;
  breakOff_ = true;
  termsig::SetEmergencyModes(fd_, &start_);
  if (!open_) ApplyShellModes();  // curses' raw mode has no break key anyway
}

void TerminalHost::RestoreBreak() {
  breakOff_ = false;
  if (!haveStart_ || open_) return;
  ApplyShellModes();
  if (!keyMode_) termsig::SetEmergencyModes(fd_, nullptr);
}

bool TerminalHost::OpenScreen() {
  if (open_) return true;
  if (fd_ < 0) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;

  unsigned short rows = 0, cols = 0;
  bool known = WindowSize(fd_, rows, cols);
  startRows_ = rows;
  startCols_ = cols;
  if (known && (rows < kRows || cols < kColumns) && std::strncmp(term, "xterm", 5) == 0) {
    // xterm resizes on request when its window operations are allowed.
    termsig::TakeResize();
    Send(ResizeRequest(kRows, kColumns));
    auto until = Clock::now() + std::chrono::milliseconds(kResizeWaitMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{termsig::WakeFd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
      termsig::DrainWake();
      if (termsig::TakeResize() && WindowSize(fd_, rows, cols) && rows >= kRows && cols >= kColumns) break;
    }
    WindowSize(fd_, rows, cols);
    resized_ = rows != startRows_ || cols != startCols_;
  }
  // Refused before curses starts: curses sends its set-up with the first call.
  if (known && (rows < kRows || cols < kColumns)) {
    refusedSize_ = Size{cols, rows};
    if (resized_) Send(ResizeRequest(startRows_, startCols_));
    resized_ = false;
    return false;
  }
  if (!StartCurses()) {
    if (resized_) Send(ResizeRequest(startRows_, startCols_));
    resized_ = false;
    return false;
  }
  return true;
}

bool TerminalHost::StartCurses() {
  int dup = ::dup(fd_);
  if (dup < 0) return false;
  out_ = fdopen(dup, "r+");
  if (out_ == nullptr) {
    ::close(dup);
    return false;
  }
#ifdef DV_LSAN
  __lsan_disable();  // a failed newterm keeps its half-made screen for good
#endif
  screen_ = newterm(nullptr, out_, out_);  // sends nothing yet
#ifdef DV_LSAN
  __lsan_enable();
#endif
  if (screen_ == nullptr) {
    std::fclose(out_);
    out_ = nullptr;
    return false;
  }
  set_term(screen_);
  unsigned short rows = 0, cols = 0;
  if (WindowSize(fd_, rows, cols) && (rows != LINES || cols != COLS)) resize_term(rows, cols);
  if (!Usable(Cap("cup")) || LINES < kRows || COLS < kColumns) {
    if (LINES < kRows || COLS < kColumns) refusedSize_ = Size{COLS, LINES};
    delscreen(screen_);
    screen_ = nullptr;
    std::fclose(out_);
    out_ = nullptr;
    ApplyShellModes();
    return false;
  }

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // sends the screen's set-up and the keypad mode

  // Colours and attributes are sent by the painter, never through curses.
  depth_ = ColorDepth::None;
  if (has_colors()) depth_ = DepthFor(true, tigetnum(const_cast<char*>("colors")), tigetnum(const_cast<char*>("pairs")), HasRgb());
  decoder_ = KeyDecoder(Utf8Locale());
  AddTerminfoKeys(decoder_);

  shapeControl_ = ShapeControl::None;
  if (Usable(Cap("Ss"))) {
    shapeControl_ = ShapeControl::Decscusr;
  } else if (const char* cnorm = Cap("cnorm"); Usable(cnorm) && std::strstr(cnorm, "\x1b[?0c") != nullptr) {
    shapeControl_ = ShapeControl::LinuxSoft;
  }
  shapeSent_ = -1;
  shapeChanged_ = false;
  cursorShown_ = false;
  if (shapeControl_ == ShapeControl::Decscusr && !shapeAsked_) AskCursorShape();

  open_ = true;
  keyMode_ = false;
  suspended_ = false;
  BuildEmergency();
  curs_set(0);
  // curses' set-up left plain attributes and the cursor hidden; the first
  // frame clears the screen.
  painter_.Setup(ReadCaps(), depth_, GlyphBytesFor(ChooseGlyphs(LocaleCanShow), Cap("smacs")));
  painter_.SetSize(LINES, COLS);
  painter_.AssumePlain();
  painter_.AssumeCursorHidden();
  model_.fill(Cell{' ', 0x07});
  modelCursor_ = CursorView{};
  repaint_ = true;
  return true;
}

// DECRQSS for DECSCUSR, then the primary device attributes, which nearly
// every terminal answers: that answer first means no shape is coming. The
// answers are taken whenever they come: the terminal answers in order, so
// even a late one tells the shape found at start.
void TerminalHost::AskCursorShape() {
  shapeAsked_ = true;
  askedAt_ = Clock::now();
  Send("\x1bP$q q\x1b\\\x1b[c");
}

// Before the shape is put back: a short wait for an answer not yet seen.
void TerminalHost::AwaitShapeAnswer() {
  if (!shapeAsked_ || inFd_ < 0) return;
  auto until = askedAt_ + std::chrono::milliseconds(kQueryWaitMs);
  for (;;) {
    Pump();
    if (shapeAnswered_) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    pollfd p{inFd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return;
  }
}

// The shape found at start, or the terminal's own default where it did not say.
std::string TerminalHost::ShapeBack() const {
  if (!shapeChanged_ || shapeControl_ != ShapeControl::Decscusr) return {};
  return CapString(screen_, tiparm(Cap("Ss"), startShape_ >= 0 ? startShape_ : 0));
}

TerminalCaps TerminalHost::ReadCaps() const {
  SCREEN* sp = screen_;
  TerminalCaps caps;
  auto str = [sp](const char* name) { return CapString(sp, Cap(name)); };
  auto one = [sp](const char* name) -> TerminalCaps::Param1 {
    const char* cap = Cap(name);
    if (!Usable(cap)) return {};
    return [sp, cap](int n) { return CapString(sp, tiparm(cap, n)); };
  };
  const char* cup = Cap("cup");
  caps.cup = [sp, cup](int row, int column) { return CapString(sp, tiparm(cup, row, column)); };
  caps.cuf = one("cuf");
  caps.cub = one("cub");
  caps.cud = one("cud");
  caps.cuu = one("cuu");
  caps.hpa = one("hpa");
  caps.vpa = one("vpa");
  caps.ech = one("ech");
  caps.home = str("home");
  caps.cuf1 = str("cuf1");
  caps.cub1 = str("cub1");
  caps.cuu1 = str("cuu1");
  // A line feed's meaning depends on the terminal's output modes.
  termios t{};
  tcgetattr(fd_, &t);
  bool post = (t.c_oflag & OPOST) != 0;
  bool addsCr = post && (t.c_oflag & (ONLCR | ONLRET)) != 0;
  if (!(post && (t.c_oflag & OCRNL) != 0)) caps.cr = str("cr");
  std::string cud1 = str("cud1");
  if (cud1 == "\n" && addsCr) caps.nextLine = cud1;
  else caps.down = cud1;
  if (caps.nextLine.empty() && !caps.cr.empty() && !caps.down.empty()) caps.nextLine = caps.cr + caps.down;
  caps.clear = str("clear");
  caps.el = str("el");
  caps.sgr0 = str("sgr0");
  caps.bold = str("bold");
  caps.blink = str("blink");
  caps.reverse = str("rev");
  // Terminals with ANSI colour take the ANSI codes that end one attribute.
  auto ansi = [](const char* cap, const char* code) {
    if (!Usable(cap) || std::strncmp(cap, code, std::strlen(code)) != 0) return false;
    const char* rest = cap + std::strlen(code);
    return *rest == '\0' || std::strncmp(rest, "$<", 2) == 0;
  };
  if (depth_ != ColorDepth::None) {
    if (ansi(Cap("bold"), "\x1b[1m")) caps.boldOff = "\x1b[22m";
    if (ansi(Cap("blink"), "\x1b[5m")) caps.blinkOff = "\x1b[25m";
    if (ansi(Cap("rev"), "\x1b[7m")) caps.reverseOff = "\x1b[27m";
  }
  caps.smacs = str("smacs");
  caps.rmacs = str("rmacs");
  caps.sgr0EndsAcs = !caps.rmacs.empty() && caps.sgr0.find(caps.rmacs) != std::string::npos;
  caps.rmam = str("rmam");
  caps.smam = str("smam");
  caps.civis = str("civis");
  caps.cnorm = str("cnorm");
  caps.op = str("op");
  if (depth_ != ColorDepth::None) {
    // The older setf/setb number their eight colours in PC order.
    const char* setaf = Cap("setaf");
    const char* setab = Cap("setab");
    const char* setf = Cap("setf");
    const char* setb = Cap("setb");
    for (int c = 0; c < 16; ++c) {
      auto i = static_cast<std::size_t>(c);
      if (Usable(setaf)) caps.fg[i] = CapString(sp, tiparm(setaf, TerminalColor(c, depth_)));
      else if (Usable(setf)) caps.fg[i] = CapString(sp, tiparm(setf, depth_ == ColorDepth::Eight ? c & 7 : c));
      if (c >= 8) continue;
      if (Usable(setab)) caps.bg[i] = CapString(sp, tiparm(setab, TerminalColor(c, depth_)));
      else if (Usable(setb)) caps.bg[i] = CapString(sp, tiparm(setb, c));
    }
  }
  auto flag = [](const char* name) { return tigetflag(const_cast<char*>(name)) > 0; };
  caps.am = flag("am");
  caps.xenl = flag("xenl");
  caps.bce = flag("bce");
  caps.msgr = flag("msgr");
  return caps;
}

// What a fatal signal writes: colours off, cursor back, keypad mode off,
// the alternate screen left, the size and cursor shape put back.
void TerminalHost::BuildEmergency() {
  std::string e;
  e += CapString(screen_, Cap("sgr0"));
  e += CapString(screen_, Cap("cnorm"));
  e += ShapeBack();
  e += CapString(screen_, Cap("rmkx"));
  e += CapString(screen_, Cap("rmcup"));
  if (resized_) e += ResizeRequest(startRows_, startCols_);
  termsig::SetEmergencyEscapes(e);
}

void TerminalHost::EndCurses() {
  if (!open_) return;
  if (!suspended_) Send(painter_.Finish());
  endwin();
  if (shapeChanged_) AwaitShapeAnswer();
  Send(ShapeBack());
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(out_);
  out_ = nullptr;
  open_ = false;
}

void TerminalHost::RestoreScreen() {
  if (open_) {
    EndCurses();
    if (resized_) Send(ResizeRequest(startRows_, startCols_));
    resized_ = false;
  }
  termsig::SetEmergencyEscapes({});
  if (!haveStart_) return;
  keyMode_ = false;
  ApplyShellModes();
  if (!breakOff_) termsig::SetEmergencyModes(fd_, nullptr);
}

// The painter's bytes, then the cursor's shape once it shows.
void TerminalHost::Draw() {
  std::string out = painter_.Paint(model_, modelCursor_);
  const CursorView& cursor = modelCursor_;
  bool visible = cursor.visible && cursor.row <= std::min(LINES, kRows) && cursor.column <= std::min(COLS, kColumns);
  if (visible) {
    int shape = cursor.shape == CursorShape::Underline ? 0 : 1;
    if (shape != shapeSent_ || !cursorShown_) {
      // The PC's blinking underline, and its half block as a blinking block
      // (the Linux console has the real half block).
      if (shapeControl_ == ShapeControl::Decscusr) {
        out += CapString(screen_, tiparm(Cap("Ss"), shape == 0 ? 3 : 1));
        if (!shapeChanged_) {
          shapeChanged_ = true;
          BuildEmergency();
        }
      } else if (shapeControl_ == ShapeControl::LinuxSoft) {
        out += shape == 0 ? "\x1b[?2c" : "\x1b[?4c";
      }
      shapeSent_ = shape;
    }
  }
  cursorShown_ = visible;
  Send(out);
}

void TerminalHost::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!open_) return;
  HandleNotedSignals();
  if (!repaint_ && cursor == modelCursor_ && cells == model_) return;
  model_ = cells;
  modelCursor_ = cursor;
  repaint_ = false;
  Draw();
}

void TerminalHost::Resized() {
  unsigned short rows = 0, cols = 0;
  if (!WindowSize(fd_, rows, cols)) return;
  if (open_) {
    resize_term(rows, cols);  // curses' own picture stays blank and unused
    painter_.SetSize(rows, cols);
    Draw();
  }
}

// Stopped by SIGTSTP: the terminal as it was at start while stopped, the
// same screen again afterwards.
void TerminalHost::Suspend() {
  if (open_) {
    Send(painter_.Finish());
    endwin();
    suspended_ = true;
    if (shapeChanged_) AwaitShapeAnswer();
    Send(ShapeBack());
  }
  if (haveStart_) tcsetattr(fd_, TCSADRAIN, &start_);
  termsig::StopHere();
  termsig::TakeContinue();
  Continued();
}

// After SIGCONT (also after a stop we did not see coming): our modes back
// and every cell drawn again.
void TerminalHost::Continued() {
  if (!open_) {
    ApplyShellModes();
    return;
  }
  reset_prog_mode();
  if (suspended_) {
    // curses takes the screen again (alternate screen, keypad mode) with
    // its own blank picture; the painter then draws over it.
    clearok(curscr, TRUE);
    doupdate();
    keypad(stdscr, TRUE);
    suspended_ = false;
  }
  painter_.Forget();
  painter_.Invalidate();
  shapeSent_ = -1;
  cursorShown_ = false;
  Draw();
}

void TerminalHost::HandleNotedSignals() {
  if (termsig::TakeSuspend()) Suspend();
  if (termsig::TakeContinue()) Continued();
  if (termsig::TakeResize()) Resized();
}

std::size_t TerminalHost::Pump() {
  std::size_t total = 0;
  if (inFd_ < 0) return total;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      // An Esc whose wait ran out before these bytes came stays a key of its own.
      if (decoder_.Pending() && Clock::now() - lastByte_ >= std::chrono::milliseconds(escDelayMs_)) decoder_.Flush();
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      lastByte_ = Clock::now();
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) {
      sawEof_ = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) inputGone_ = true;
    break;
  }
  if (decoder_.Pending() && Clock::now() - lastByte_ >= std::chrono::milliseconds(escDelayMs_)) decoder_.Flush();
  if (auto shape = decoder_.TakeCursorShapeReply()) {
    shapeAnswered_ = true;
    startShape_ = *shape;
    if (open_ && shapeChanged_) BuildEmergency();
  }
  if (decoder_.TakeDeviceAttributes()) shapeAnswered_ = true;
  return total;
}

std::optional<Key> TerminalHost::TakeKey() {
  if (inFd_ < 0) return std::nullopt;
  EnterKeyMode();
  if (!decoder_.HasKey()) Pump();
  return decoder_.Next();
}

void TerminalHost::WaitForKey() {
  if (inFd_ < 0) throw HostInterrupted{SIGHUP};
  EnterKeyMode();
  int idle = 0;
  for (;;) {
    HandleNotedSignals();
    if (int sig = termsig::StopSignal()) throw HostInterrupted{sig};
    sawEof_ = false;
    if (!decoder_.HasKey()) Pump();
    if (decoder_.HasKey()) return;
    if (inputGone_) throw HostInterrupted{SIGHUP};
    int timeout = -1;
    if (decoder_.Pending()) {
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_).count();
      timeout = static_cast<int>(std::max<long long>(0, escDelayMs_ - waited));
    }
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {termsig::WakeFd(), POLLIN, 0}};
    int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw HostInterrupted{SIGHUP};
    }
    if (r == 0) {
      decoder_.Flush();
      continue;
    }
    if (fds[1].revents != 0) termsig::DrainWake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Pump();
      if (decoder_.HasKey()) return;
      throw HostInterrupted{SIGHUP};
    }
    if (fds[0].revents & POLLIN) {
      // Readable yet nothing to read: end of input, or (again and again) gone.
      if (Pump() == 0 && !decoder_.HasKey() && (sawEof_ || ++idle > 100)) throw HostInterrupted{SIGHUP};
    }
  }
}

void TerminalHost::DiscardTypeahead() {
  Pump();  // an answer to a query is kept, only keys are discarded
  decoder_.Clear();
  if (inFd_ < 0) return;
  EnterKeyMode();
  tcflush(inFd_, TCIFLUSH);
  char buffer[256];
  while (::read(inFd_, buffer, sizeof buffer) > 0) {
  }
}

void TerminalHost::Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void TerminalHost::Bell() {
  if (open_) beep();
  else Send("\a");
}

bool TerminalHost::StdinIsConsole() const { return SameTerminal(0); }
bool TerminalHost::StdoutIsConsole() const { return SameTerminal(1); }

void TerminalHost::WriteStdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(1, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace dv
