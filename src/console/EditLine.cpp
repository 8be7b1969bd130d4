#include "console/EditLine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Failure.h"

namespace dv {

namespace {

enum class Action {
  Text,          // entered into the line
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
  LineFeed,      // ignored, but ends insert mode like the other line keys
  Nothing,       // ignored altogether (F1 to F12, Ctrl+T)
  Bell,
};

constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }

Action ExtendedAction(std::uint8_t scan) {
  switch (scan) {
    case 0: return Action::Break;  // Ctrl+Break leaves both codes 0 in the buffer
    case 75: return Action::Left;
    case 77: return Action::Right;
    case 71: return Action::Home;
    case 79: return Action::End;
    case 82: return Action::ToggleInsert;
    case 83: return Action::Delete;
    case 115: return Action::WordLeft;
    case 116: return Action::WordRight;
    case 117: return Action::EraseToEnd;
    case 133:
    case 134: return Action::Nothing;  // F11, F12
    default: return scan >= 59 && scan <= 68 ? Action::Nothing : Action::Bell;  // F1 to F10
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

Action ActionOf(const std::string& key) {
  if (key.size() == 2) return ExtendedAction(static_cast<std::uint8_t>(key[1]));
  auto code = static_cast<std::uint8_t>(key[0]);
  return code >= 32 ? Action::Text : ControlAction(code);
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

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

struct Place {
  int column;
  int row;
};

// The cursor is visible only while a key is awaited, and never after we leave.
struct CursorHider {
  TextConsole& console;
  ~CursorHider() { console.HideCursor(); }
};

class LineEditor {
 public:
  explicit LineEditor(TextConsole& console)
      : console_(console), startColumn_(console.CursorColumn()), startRow_(console.CursorRow()) {}

  std::string Run() {
    CursorHider hider{console_};
    for (;;) {
      PlaceCursor(pos_);
      std::string key = NextKey();
      Action action = ActionOf(key);
      if (EndsInsertMode(action)) insert_ = false;
      switch (action) {
        case Action::Text: EnterText(TakeGroup(key)); break;
        case Action::Enter:
          pos_ = line_.size();
          PlaceAfter(line_.size());
          console_.LineEnd();
          return line_;
        case Action::Break:
          PlaceAfter(line_.size());
          throw BreakStop{};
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
  std::string NextKey() {
    std::string key = console_.PollKey();
    if (!key.empty()) return key;
    console_.ShowCursor(insert_ ? CursorShape::HalfBlock : CursorShape::Underline);
    while ((key = console_.PollKey()).empty()) console_.WaitForKey();
    console_.HideCursor();
    return key;
  }

  // The first character and whatever characters are already waiting behind it.
  std::string TakeGroup(std::string group) {
    while (group.size() < kTypeaheadGroup && console_.KeyWaiting() && ActionOf(console_.PeekKey()) == Action::Text)
      group += console_.PollKey();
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

  // Writes text over the line's cells from position p, through the console,
  // so that it wraps and scrolls like any text; the cells are laid out first
  // by the same rules.
  void Echo(std::size_t p, std::string_view text) {
    PlaceCursor(p);
    while (cells_.size() < p + text.size()) LayOutNextCell();
    console_.PrintRaw(text);
  }

  // The cell the next character of the echo goes to, as the console will
  // choose it: after column 80 comes column 1 of the next row, and a wrap
  // from row 49 or 50 scrolls the text area (row 50 stays put).
  void LayOutNextCell() {
    Place prev{};
    if (cells_.empty()) {
      if (startColumn_ <= kColumns) {
        cells_.push_back({startColumn_, startRow_});
        return;
      }
      prev = {kColumns, startRow_};  // the line began in pending wrap
    } else {
      prev = cells_.back();
    }
    if (prev.column < kColumns) {
      cells_.push_back({prev.column + 1, prev.row});
    } else if (prev.row >= kTextRows) {
      for (Place& cell : cells_)
        if (cell.row <= kTextRows) --cell.row;
      cells_.push_back({1, kTextRows});
    } else {
      cells_.push_back({1, prev.row + 1});
    }
  }

  // Puts the console cursor where the character of position p goes.
  void PlaceCursor(std::size_t p) {
    if (p < cells_.size()) {
      console_.MoveCursor(static_cast<float>(cells_[p].column), static_cast<float>(cells_[p].row));
      return;
    }
    if (cells_.empty()) return;  // nothing echoed yet: the cursor is still where the line starts
    PlaceAfter(p);
  }

  // Where writing the first n characters left the cursor: right of the last
  // one, or in pending wrap when that is in column 80, so that a line end
  // goes to the row below it.
  void PlaceAfter(std::size_t n) {
    if (n == 0) {
      PlaceCursor(0);
      return;
    }
    const Place last = cells_[n - 1];
    if (last.column < kColumns) {
      console_.MoveCursor(static_cast<float>(last.column + 1), static_cast<float>(last.row));
      return;
    }
    // Only a write reaches pending wrap: write that character again.
    console_.MoveCursor(static_cast<float>(last.column), static_cast<float>(last.row));
    console_.PrintRaw(std::string_view(line_).substr(n - 1, 1));
  }

  TextConsole& console_;
  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  const int startColumn_;
  const int startRow_;
  std::vector<Place> cells_;  // screen cell of each position the echo has reached
};

}  // namespace

std::string EditLine(TextConsole& console) { return LineEditor(console).Run(); }

}  // namespace dv
