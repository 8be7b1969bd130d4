#include "platform/terminal/screen/Screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/device/TerminalSignals.h"
#include "platform/terminal/screen/Glyphs.h"
#include "platform/terminal/screen/TerminfoKeys.h"

namespace dv {

namespace {

// How long an xterm may take to answer a resize request.
constexpr int kResizeWaitMs = 300;
// How long after the queries their answers may still come, at most: a
// slow link's, or one cut by a pause.
constexpr int kAnswerWaitMs = 1000;
// How long a terminal may take to answer the cursor shape question.
constexpr int kShapeWaitMs = 200;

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

// Where the window size is not known: the environment, then the entry.
int SizeWithout(const char* env, const Terminfo& info, Cap cap) {
  if (const char* v = std::getenv(env)) {
    int n = std::atoi(v);
    if (n > 0) return n;
  }
  return info.Num(cap);
}

}  // namespace

// Refused before anything else is sent; each step pushed once made, all of
// them undone when one fails.
Screen::Opened Screen::Open(Device& device, TerminalAnswers& answers, const char* termName) {
  TerminalModes& modes = device.Modes();
  TerminalOutput& output = device.Output();
  const int fd = device.Fd();
  const std::size_t depth = modes.Depth();
  auto refuse = [&](std::optional<Size> size) {
    modes.UndoTo(depth);
    return Opened{nullptr, size};
  };

  unsigned short rows = 0, cols = 0;
  bool known = WindowSize(fd, rows, cols);
  const unsigned short startRows = rows, startColumns = cols;
  if (known && (rows < kRows || cols < kColumns) && std::strncmp(termName, "xterm", 5) == 0) {
    // xterm resizes on request when its window operations are allowed.
    termsig::TakeResize();
    output.Queue(ResizeRequest(kRows, kColumns));
    output.Flush();
    auto until = Clock::now() + std::chrono::milliseconds(kResizeWaitMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{termsig::WakeFd(), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
      termsig::DrainWake();
      if (termsig::TakeResize() && WindowSize(fd, rows, cols) && rows >= kRows && cols >= kColumns) {
        answers.Requests().Settle(Request::WindowSize);
        break;
      }
    }
    WindowSize(fd, rows, cols);
    // Asked is enough: a grant may still come after the wait.
    answers.Requests().Asked(Request::WindowSize);
    modes.Push(Step::WindowSize, {}, ResizeRequest(startRows, startColumns));
  }
  if (known && (rows < kRows || cols < kColumns)) return refuse(Size{cols, rows});

  std::unique_ptr<Terminfo> info = Terminfo::Load(termName, fd);
  if (!info) return refuse(std::nullopt);
  int height = 0, width = 0;
  if (WindowSize(fd, rows, cols)) {
    height = rows;
    width = cols;
  } else {
    height = SizeWithout("LINES", *info, Cap::Lines);
    width = SizeWithout("COLUMNS", *info, Cap::Cols);
  }
  if (height < kRows || width < kColumns) return refuse(Size{width, height});
  if (!info->Has(Cap::Cup) || !modes.Push(Step::ScreenModes)) return refuse(std::nullopt);
  return Opened{std::unique_ptr<Screen>(new Screen(device, answers, depth, std::move(info), height, width)),
                std::nullopt};
}

// The rest cannot fail: strings on the stack, the questions, the painter.
Screen::Screen(Device& device, TerminalAnswers& answers, std::size_t depth, std::unique_ptr<Terminfo> info, int rows,
               int columns)
    : device_(device),
      answers_(answers),
      depth_(depth),
      info_(std::move(info)),
      rows_(rows),
      columns_(columns),
      shapeControl_(ShapeControlOf(*info_)) {
  TerminalModes& modes = device_.Modes();
  // Colours and attributes are all the painter's.
  const ColorDepth depthOfColour = DepthOf(*info_);
  KeyDecoder& decoder = device_.Input().Decoder();
  decoder = KeyDecoder(Utf8Locale());
  AddTerminfoKeys(decoder, *info_);

  modes.SetEmergencyLead(info_->Str(Cap::Sgr0));
  modes.Push(Step::Screen, ScreenEnter(*info_, rows_), ScreenLeave(*info_, rows_));
  modes.Push(Step::Keypad, info_->Str(Cap::Smkx), info_->Str(Cap::Rmkx));
  // The Linux console reads the intermediate of DECRQM as text, and has
  // none of the answers.
  if (shapeControl_ != ShapeControl::LinuxSoft) {
    if (std::string questions = answers_.Questions(shapeControl_ == ShapeControl::Decscusr); !questions.empty()) {
      device_.Output().Queue(questions);
      // An answer cut short may go on after an escape wait that ran out.
      device_.Input().ExpectAnswersUntil(
          answers_.Requests().AskedAt(Request::DeviceAttributes) +
          std::chrono::milliseconds(std::max(kAnswerWaitMs, device_.Input().EscDelayMs())));
    }
  }
  modes.Push(Step::CursorHidden, info_->Str(Cap::Civis), info_->Str(Cap::Cnorm));
  if (answers_.KittyKeys()) EnableKittyKeys();

  // The set-up leaves plain attributes and the cursor hidden; the first
  // frame clears the screen.
  termios now{};
  tcgetattr(device_.Fd(), &now);
  TerminalCaps caps = PainterCaps(*info_, depthOfColour, now);
  // The PC's blinking underline, and its half block as a blinking block
  // (the Linux console has the real half block).
  if (shapeControl_ == ShapeControl::Decscusr)
    caps.cursorShape = {ShapeString(*info_, shapeControl_, 3), ShapeString(*info_, shapeControl_, 1)};
  else if (shapeControl_ == ShapeControl::LinuxSoft)
    caps.cursorShape = {ShapeString(*info_, shapeControl_, 2), ShapeString(*info_, shapeControl_, 4)};
  painter_.Setup(caps, depthOfColour, GlyphBytesFor(ChooseGlyphs(LocaleCanShow), *info_));
  painter_.SetSize(rows_, columns_);
  painter_.AssumePlain();
  painter_.AssumeCursorHidden();
  model_.fill(Cell{' ', 0x07});
  device_.Output().Flush();
}

Screen::~Screen() {
  TerminalModes& modes = device_.Modes();
  PutBack();
  modes.UndoTo(modes.Above(Step::ScreenModes));
  device_.Input().Decoder().SetKittyKeys(false);
  // Answers still on their way are read, up to their deadline counted from
  // the queries; at once no longer once the device-attributes answer came,
  // so only a quick end waits.
  AwaitAnswer(std::nullopt,
              answers_.Requests().AskedAt(Request::DeviceAttributes) + std::chrono::milliseconds(kAnswerWaitMs), false);
  modes.UndoTo(depth_);
}

void Screen::PutBack() {
  device_.Output().Queue(painter_.Finish());
  if (device_.Modes().Has(Step::CursorShape)) AwaitShapeAnswer();
}

// The painter's bytes, written at once.
void Screen::Draw() {
  TerminalModes& modes = device_.Modes();
  const bool whole = painter_.WholeFrameNext();
  std::string out = painter_.Paint(model_, modelCursor_);
  // The shape set is undone at the end once it was first sent.
  if (painter_.CursorShown() && shapeControl_ == ShapeControl::Decscusr && !modes.Has(Step::CursorShape))
    modes.Push(Step::CursorShape, {}, ShapeBack());
  // A whole frame shown at once where the terminal can hold it back.
  if (whole && answers_.SyncOutput()) out = "\x1b[?2026h" + out + "\x1b[?2026l";
  device_.Output().Queue(out);
  device_.Output().Flush();
}

void Screen::Present(const CellGrid& cells, const CursorView& cursor) {
  if (!repaint_ && cursor == modelCursor_ && cells == model_) {
    device_.Output().Flush();  // a bell, say
    return;
  }
  model_ = cells;
  modelCursor_ = cursor;
  repaint_ = false;
  Draw();
}

void Screen::Bell() { device_.Output().Queue(BellString(*info_)); }  // heard with the next frame

void Screen::Resized() {
  unsigned short rows = 0, cols = 0;
  if (!WindowSize(device_.Fd(), rows, cols)) return;
  rows_ = rows;
  columns_ = cols;
  device_.Modes().Replace(Step::Screen, ScreenEnter(*info_, rows_), ScreenLeave(*info_, rows_));
  painter_.SetSize(rows, cols);
  Draw();
}

void Screen::Redraw() {
  painter_.Forget();
  painter_.Invalidate();
  Draw();
}

void Screen::Heard(const TerminalAnswers::News& news) {
  TerminalModes& modes = device_.Modes();
  if (news.cursorShape && modes.Has(Step::CursorShape)) modes.Replace(Step::CursorShape, {}, ShapeBack());
  if (news.kittyKeys) EnableKittyKeys();
}

// Keys as the protocol sends them from the next byte the terminal reads.
void Screen::EnableKittyKeys() {
  TerminalModes& modes = device_.Modes();
  if (!modes.Has(Step::KeyboardFlags)) {
    modes.Push(Step::KeyboardFlags, std::string(kPushKittyFlags), std::string(kPopKittyFlags));
    device_.Output().Flush();
  }
  device_.Input().Decoder().SetKittyKeys(true);
}

void Screen::AwaitAnswer(std::optional<Request> request, Clock::time_point until, bool up) {
  TerminalInput& input = device_.Input();
  if (!input.Usable()) return;
  device_.Output().Flush();
  for (;;) {
    input.Pump();
    TerminalAnswers::News news = device_.TakeAnswers(answers_);
    if (up) Heard(news);
    if (input.Closed()) return;
    TerminalRequests& requests = answers_.Requests();
    bool waiting = request ? requests.Outstanding(*request) : requests.AwaitingReply();
    if (!waiting || Clock::now() >= until) return;
    input.WaitReadable(until);
  }
}

// Before the shape is put back: a short wait for an answer not yet seen.
void Screen::AwaitShapeAnswer() {
  AwaitAnswer(Request::CursorShape,
              answers_.Requests().AskedAt(Request::CursorShape) + std::chrono::milliseconds(kShapeWaitMs), true);
}

// The shape found at start, or the terminal's own default where it did not say.
std::string Screen::ShapeBack() const {
  const int shape = answers_.StartShape();
  return ShapeString(*info_, ShapeControl::Decscusr, shape >= 0 ? shape : 0);
}

}  // namespace dv
