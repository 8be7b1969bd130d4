#include "console/EditLine.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/ConsoleError.h"
#include "console/ScanCodes.h"

namespace dv {

namespace {

enum class Action {
  Text,  // entered into the line
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  EraseToEnd,
  EraseLine,
  Tab,
  ToggleInsert,
  Break,
  LineFeed,  // ignored, but ends insert mode like the other line keys
  Nothing,   // ignored altogether (F1 to F12, Ctrl+T)
  Bell,
};

constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }

Action ExtendedAction(std::uint8_t code) {
  switch (code) {
    case 0: return Action::Break;  // Ctrl+Break leaves both codes 0 in the buffer
    case scan::kLeft: return Action::Left;
    case scan::kRight: return Action::Right;
    case scan::kHome: return Action::Home;
    case scan::kEnd: return Action::End;
    case scan::kIns: return Action::ToggleInsert;
    case scan::kDel: return Action::Delete;
    case scan::kCtrlLeft: return Action::WordLeft;
    case scan::kCtrlRight: return Action::WordRight;
    case scan::kCtrlEnd: return Action::EraseToEnd;
    case scan::kF11:
    case scan::kF12: return Action::Nothing;
    default: return code >= scan::kF1 && code < scan::kF1 + 10 ? Action::Nothing : Action::Bell;  // F1 to F10
  }
}

Action ControlAction(std::uint8_t code) {
  switch (code) {
    case Ctrl('B'): return Action::WordLeft;
    case Ctrl('C'): return Action::Break;
    case Ctrl('E'): return Action::EraseToEnd;
    case Ctrl('F'): return Action::WordRight;
    case Ctrl('H'): return Action::Backspace;
    case Ctrl('I'): return Action::Tab;
    case Ctrl('J'): return Action::LineFeed;
    case Ctrl('K'): return Action::Home;
    case Ctrl('M'): return Action::Enter;
    case Ctrl('N'): return Action::End;
    case Ctrl('R'): return Action::ToggleInsert;
    case Ctrl('T'): return Action::Nothing;
    case Ctrl('U'):
    case 27: return Action::EraseLine;  // Esc
    case 28: return Action::Right;      // Ctrl+Backslash
    case 29: return Action::Left;       // Ctrl+]
    case Ctrl('A'):
    case Ctrl('D'):
    case Ctrl('O'):
    case Ctrl('P'):
    case Ctrl('Q'):
    case Ctrl('S'):
    case Ctrl('V'):
    case Ctrl('W'):
    case Ctrl('X'):
    case Ctrl('Y'):
    case Ctrl('Z'): return Action::Text;
    default: return Action::Bell;  // Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_
  }
}

Action ActionOf(Key key) {
  if (key.ch == 0) return ExtendedAction(key.scan);
  return key.ch >= 32 ? Action::Text : ControlAction(key.ch);
}

bool EndsInsertMode(Action a) {
  switch (a) {
    case Action::Enter:
    case Action::Break:
    case Action::LineFeed:
    case Action::Home:
    case Action::End:
    case Action::Left:
    case Action::Right:
    case Action::WordLeft:
    case Action::WordRight:
    case Action::EraseToEnd:
    case Action::EraseLine: return true;
    default: return false;
  }
}

bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The cursor is visible only while a key is awaited, and never after we leave.
struct CursorHider {
  TextConsole& console;
  ~CursorHider() { console.HideCursor(); }
};

// A cell of the line as the console gave it, with the scroll count then, so
// that it is found again after the text area has scrolled; `wrapped` when
// reaching it took the wrap after column 80.
struct NotedCell {
  CellPlace cell;
  std::uint64_t scrolls;
  bool wrapped;
};

class LineEditor {
 public:
  explicit LineEditor(TextConsole& console) : console_(console) { Reach(); }

  std::string Run() {
    CursorHider hider{console_};
    for (;;) {
      PlaceCursor(pos_);
      const Key key = NextKey();
      Action action = ActionOf(key);
      if (EndsInsertMode(action)) insert_ = false;
      switch (action) {
        case Action::Text: EnterText(TakeGroup(key.ch)); break;
        case Action::Enter:
          pos_ = line_.size();
          if (!PlaceAfter(line_.size())) console_.LineEnd();
          return line_;
        case Action::Break: PlaceAfter(line_.size()); throw BreakStop{};
        case Action::Backspace:
          if (pos_ > 0) --pos_;
          DeleteAt(pos_);
          break;
        case Action::Delete: DeleteAt(pos_); break;
        case Action::Left:
          if (pos_ > 0) --pos_;
          break;
        case Action::Right:
          if (pos_ < line_.size())
            ++pos_;
          else
            EnterText(" ");
          break;
        case Action::Home: pos_ = 0; break;
        case Action::End: pos_ = line_.size(); break;
        case Action::WordLeft:
          while (pos_ > 0 && !IsWordChar(line_[pos_ - 1])) --pos_;
          while (pos_ > 0 && IsWordChar(line_[pos_ - 1])) --pos_;
          break;
        case Action::WordRight:
          while (pos_ < line_.size() && IsWordChar(line_[pos_])) ++pos_;
          while (pos_ < line_.size() && !IsWordChar(line_[pos_])) ++pos_;
          break;
        case Action::EraseToEnd: EraseFrom(pos_); break;
        case Action::EraseLine:
          EraseFrom(0);
          pos_ = 0;
          break;
        case Action::Tab: EnterText(std::string(8 - pos_ % 8, ' ')); break;
        case Action::ToggleInsert: insert_ = !insert_; break;
        case Action::LineFeed:
        case Action::Nothing: break;
        case Action::Bell: console_.Bell(); break;
      }
    }
  }

 private:
  Key NextKey() {
    if (std::optional<Key> key = std::exchange(held_, std::nullopt)) return *key;
    if (std::optional<Key> key = console_.PollKey()) return *key;
    console_.ShowCursor(insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
    const Key key = console_.ReadKey();
    console_.HideCursor();
    return key;
  }

  // The first character and whatever characters are already waiting behind
  // it; the key that ends the group is the next one handled.
  std::string TakeGroup(std::uint8_t first) {
    std::string group(1, static_cast<char>(first));
    while (group.size() < kTypeaheadGroup) {
      std::optional<Key> key = console_.PollKey();
      if (!key) break;
      if (ActionOf(*key) != Action::Text) {
        held_ = key;
        break;
      }
      group.push_back(static_cast<char>(key->ch));
    }
    return group;
  }

  // A group that would make the line too long is refused whole.
  void EnterText(const std::string& text) {
    const std::size_t length = insert_ ? line_.size() + text.size() : std::max(line_.size(), pos_ + text.size());
    if (length > kMaxLineLength) {
      console_.Bell();
      return;
    }
    if (insert_) {
      line_.insert(pos_, text);
      Echo(pos_, std::string_view(line_).substr(pos_));
    } else {
      line_.replace(pos_, std::min(text.size(), line_.size() - pos_), text);
      Echo(pos_, text);
    }
    pos_ += text.size();
  }

  void DeleteAt(std::size_t p) {
    if (p >= line_.size()) return;
    line_.erase(p, 1);
    Echo(p, line_.substr(p) + " ");
  }

  void EraseFrom(std::size_t p) {
    const std::size_t gone = line_.size() - p;
    line_.resize(p);
    if (gone > 0) Echo(p, std::string(gone, ' '));
  }

  // Writes text over the line's cells from position p, each character into
  // the cell of its position.
  void Echo(std::size_t p, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      PlaceCursor(p + i);
      console_.PrintRaw(text.substr(i, 1));
    }
  }

  // Notes the cell of the first position the echo has not reached: where
  // the console puts the character after the last one noted.
  void Reach() {
    if (!cells_.empty()) PlaceAfter(cells_.size());
    const bool wrapping = console_.CursorColumn() > kColumns;
    const CellPlace next = console_.ToNextCell();
    cells_.push_back({next, console_.ScrollCount(), wrapping});
  }

  CellPlace CellOf(std::size_t p) const {
    const NotedCell& noted = cells_[p];
    return {noted.cell.column, TextConsole::RowAfterScrolls(noted.cell.row, console_.ScrollCount() - noted.scrolls)};
  }

  // Puts the console cursor on the cell of position p.
  void PlaceCursor(std::size_t p) {
    while (cells_.size() <= p) Reach();
    const CellPlace cell = CellOf(p);
    console_.MoveCursor(cell.column, cell.row);
  }

  // Where writing the first n characters left the cursor: right of the last
  // one, or in pending wrap when that is in column 80, so that a line end
  // goes to the row below it. True when that wrap was already taken (the
  // cursor was shown past column 80): the cursor then stands on the next
  // row, where the line end would put it, and must not move down again.
  bool PlaceAfter(std::size_t n) {
    if (n < cells_.size() && cells_[n].wrapped) {
      PlaceCursor(n);
      return true;
    }
    if (n == 0) {
      PlaceCursor(0);
      return false;
    }
    const CellPlace last = CellOf(n - 1);
    console_.MoveCursorAfter(last.column, last.row);
    return false;
  }

  TextConsole& console_;
  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  std::optional<Key> held_;       // taken behind a group, not yet handled
  std::vector<NotedCell> cells_;  // the cell of each position the echo or the cursor has reached
};

}  // namespace

std::string EditLine(TextConsole& console) { return LineEditor(console).Run(); }

}  // namespace dv
