/*
 * Runs the command line that shows a game file's values, exports them as a patch or writes a
 * patch's values into the file. RunPatchCommand checks the arguments, splits the file's path into
 * a Target and hands it to Show, Export or Import, whose return value is the exit status. All
 * three get their values through Load, which turns a FatalError into one message line and an empty
 * optional, so the caller only has to return 1. Import judges the patch before it opens the game
 * file, then keeps that file open from the load to the save.
 */
#include "patch/PatchCommand.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "model/Failure.h"
#include "model/GameFile.h"
#include "model/GameValues.h"
#include "patch/PatchEscape.h"
#include "patch/PatchTable.h"
#include "patch/PatchText.h"

#ifndef DV_VERSION
#define DV_VERSION "0"
#endif

namespace dv::patch {

namespace {

constexpr std::string_view kUsage =
    "usage: doomvalues-patch show   [FILE]\n"
    "       doomvalues-patch export [FILE]\n"
    "       doomvalues-patch import PATCH [FILE]\n"
    "       doomvalues-patch --help | --version\n";

constexpr std::string_view kHelp =
    "\n"
    "  show     the eleven values, one per line: the editor's label, then the value\n"
    "  export   the values as a text patch (format 6) on standard output\n"
    "  import   the patch's values written into FILE; PATCH - reads standard input\n"
    "\n"
    "FILE is DOOM.EXE in the current directory (or the one name there that matches\n"
    "it ignoring case) unless given. Exit status: 0 done, 1 failed, 2 usage error.\n";

// A patch is text of a few hundred kilobytes at most.
constexpr std::size_t kLargestPatch = 16 << 20;

// The count fwrite returns is dropped: a failed write stays in the stream's error flag, where
// Written looks for it.
void Put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// `name` is a file's name, or one with ":LINE" after it, as given or found:
// escaped, since any bytes may be in it.
int Fail(std::FILE* err, const std::string& name, const std::string& reason) {
  // Only `name` is escaped here, so a caller that puts a file name into `reason` escapes it first,
  // as Import does.
  Put(err, std::string(kCommandName) + ": " + Escaped(name) + ": " + reason + "\n");
  return 1;
}

int UsageError(std::FILE* err, std::string_view why) {
  Put(err, std::string(kCommandName) + ": " + Escaped(why) + "\n");
  Put(err, kUsage);
  return 2;
}

// How far the work had come when a FatalError arrived; the same error code is worded differently
// for each step.
enum class Step { Open, Read, Save };

// The editor's report says what failed; here the user gets plain words.
std::string Refusal(const FatalError& failure, Step step) {
  // Codes that name a cause return from this switch. AccessDenied and None leave it, and the step
  // alone then chooses the words.
  switch (failure.file) {
    case FileError::NotFound:
      return step == Step::Save ? "not saved: the file was removed while it was open" : "no such file";
    case FileError::PathNotFound: return "no such directory on the way to it";
    case FileError::TooManyFiles: return "no free file handle (too many open files)";
    case FileError::Sharing:
      return std::string(step == Step::Save ? "not saved: " : "") + "the file is locked or in use by another program";
    case FileError::DiskFull:
      // Reason adds "the file is as it was" to this text. The other disk-full text already tells
      // the user to restore a copy, so Reason adds nothing to that one.
      if (failure.left == FileLeft::Untouched || failure.left == FileLeft::AsItWas)
        return "not saved: the disk is full or the file size limit was reached";
      return "save incomplete: the disk is full or the file size limit was reached; restore your copy";
    case FileError::AccessDenied:
    case FileError::None: break;
  }
  switch (step) {
    case Step::Open: return "cannot be opened: access is refused, or it is not a regular file";
    case Step::Read: return "cannot be read: access is refused, or the device failed";
    case Step::Save: break;
  }
  return "not saved: the file is read-only, access is refused, its name now belongs to another file, or the device "
         "failed";
}

// A save that failed part-way also says what it left in the file.
std::string Reason(const FatalError& failure, Step step) {
  std::string reason = Refusal(failure, step);
  // A full disk reverses what is added: Untouched gets words only when the disk is full,
  // MayHoldPart only when it is not, because Refusal has then already said it.
  const bool full = failure.file == FileError::DiskFull;
  switch (failure.left) {
    case FileLeft::Untouched:
      if (full) reason += "; the file is as it was";
      break;
    case FileLeft::AsItWas: reason += "; the file is as it was"; break;
    case FileLeft::MayHoldPart:
      if (!full) reason += "; the file may hold part of the save, restore your copy";
      break;
    case FileLeft::Unsaid: break;
  }
  return reason;
}

// The game file as the user named it, and where the editor's lookup starts.
struct Target {
  std::string directory;
  std::string name;
  // For messages only. It must end with `name` as given, since NoteNameOpened cuts that many
  // characters off its end.
  std::string shown;
};

Target TargetOf(const std::string* file) {
  if (!file) return {".", kGameFileName, kGameFileName};
#ifdef _WIN32
  std::size_t slash = file->find_last_of("/\\");
#else
  std::size_t slash = file->rfind('/');
#endif
  if (slash == std::string::npos) return {".", *file, *file};
  // "games/DOOM.EXE" gives "games" and "DOOM.EXE"; "/DOOM.EXE" gives an empty directory, not ".".
  return {file->substr(0, slash), file->substr(slash + 1), *file};
}

// Messages name the file that was opened: the lookup may have found it under
// another letter case.
void NoteNameOpened(const GameFile& file, Target& t) {
  std::string_view opened = file.Name();
  // Counts on the opened name being the directory, one separator and the file's name: for "games"
  // six characters go. A shorter name would make remove_prefix run past the end, so Load checks
  // for an empty one in its handler.
  opened.remove_prefix(t.directory.size() + 1);
  // With "games/DOOM.EXE" shown and "doom.exe" opened, "games/" is kept and "games/doom.exe"
  // results. `name` itself stays as given, so a second call after a failed read gives the same
  // text.
  if (opened != t.name) t.shown = t.shown.substr(0, t.shown.size() - t.name.size()) + std::string(opened);
}

// Reading alone takes no lock: the editor may hold the file meanwhile.
std::optional<GameValues> Load(GameFile& file, Target& t, std::FILE* err, bool forWriting) {
  // Declared outside the try so that the handler can tell a failed open from a failed read.
  Step step = Step::Open;
  try {
    if (forWriting) {
      file.Open(t.directory, t.name);
    } else {
      file.OpenForReading(t.directory, t.name);
    }
    NoteNameOpened(file, t);
    step = Step::Read;
    GameValues values;
    LoadValues(file, values);
    return values;
  } catch (const FatalError& e) {
    if (!file.Name().empty()) NoteNameOpened(file, t);
    Fail(err, t.shown, Reason(e, step));
    return std::nullopt;
  }
}

// No `out` at all: standard output was closed, which a write finds so.
int Written(std::FILE* out, std::FILE* err, std::string_view text) {
  if (!out) return Fail(err, "standard output", std::strerror(EBADF));
  Put(out, text);
  // Short output may still sit in the stream's buffer, so a full disk can show up only at the
  // flush; ferror catches a write that failed before it.
  if (std::fflush(out) != 0 || std::ferror(out)) return Fail(err, "standard output", std::strerror(errno));
  return 0;
}

std::string LabelName(const ValueInfo& row) {
  // The label up to its colon, then without trailing blanks: "Name  :" gives "Name". For a label
  // of blanks alone, npos + 1 is 0 and the result is empty.
  std::string_view label = row.panelLabel.substr(0, row.panelLabel.find(':'));
  return std::string(label.substr(0, label.find_last_not_of(' ') + 1));
}

int Show(Target t, std::FILE* out, std::FILE* err) {
  GameFile file;
  std::optional<GameValues> values = Load(file, t, err, false);
  if (!values) return 1;
  file.Close();
  std::string text;
  for (const ValueInfo& row : kValueTable) {
    std::int32_t v = (*values)[row.id];
    // The colon is kept here, and the label needs one: without it npos + 1 is 0 and nothing is
    // printed before the value.
    std::string_view label = row.panelLabel.substr(0, row.panelLabel.find(':') + 1);
    // A minus sign takes the place of the second blank, so 50 and -50 have their digits in the
    // same column.
    text += std::string(label) + (v < 0 ? " " : "  ") + std::to_string(v) + "\n";
  }
  return Written(out, err, text);
}

int Export(Target t, std::FILE* out, std::FILE* err) {
  GameFile file;
  std::optional<GameValues> values = Load(file, t, err, false);
  if (!values) return 1;
  file.Close();
  for (const PatchField& f : kPatchFields) {
    const ValueInfo& row = Info(f.value);
    std::int32_t v = (*values)[row.id];
    // Only a warning on the error stream: the patch is still written with this value, and the
    // status is still 0 if the writing succeeds.
    if (v < row.range.min || v > row.range.max)
      Put(err, std::string(kCommandName) + ": " + Escaped(t.shown) + ": " + LabelName(row) + " holds " +
                   std::to_string(v) + ", outside " + std::to_string(row.range.min) + " to " +
                   std::to_string(row.range.max) + "; import refuses the patch until it is changed\n");
  }
  return Written(out, err, WritePatch(*values, t.shown, DV_VERSION));
}

// `why` must come in empty, because any text in it at the end counts as failure.
std::optional<std::string> ReadText(const std::string& path, std::FILE* in, std::string& why) {
  std::FILE* f = path == "-" ? in : std::fopen(path.c_str(), "rb");
  if (!f) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[1 << 16];
  // The size is tested before each read, so the text can pass the limit by at most one buffer, 64
  // KiB. A patch of exactly 16 MiB is accepted.
  std::size_t n;
  while (text.size() <= kLargestPatch && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool failed = std::ferror(f);
  // Kept before fclose, which may change errno. `in` belongs to the caller and is not closed.
  int error = errno;
  if (f != in) std::fclose(f);
  if (failed) why = std::string("cannot be read: ") + std::strerror(error);
  if (!failed && text.size() > kLargestPatch) why = "not a patch: larger than 16 MiB";
  if (!why.empty()) return std::nullopt;
  return text;
}

void PutNotes(std::FILE* err, const std::string& patchName, const PatchReading& reading) {
  // A line number of 0 means that the note belongs to no single line, and the name then stands
  // without ":LINE".
  for (const PatchReading::Note& note : reading.notes)
    Put(err, std::string(kCommandName) + ": " + Escaped(patchName) +
                 (note.line > 0 ? ":" + std::to_string(note.line) : std::string()) + ": note: " + note.text + "\n");
}

int Import(const std::string& patchPath, Target t, std::FILE* in, std::FILE* err) {
  const std::string patchName = patchPath == "-" ? "standard input" : patchPath;
  std::string why;
  std::optional<std::string> text = ReadText(patchPath, in, why);
  if (!text) return Fail(err, patchName, why);
  PatchReading reading = ReadPatch(*text);
  // A refused patch ends here with the game file not yet opened, so the message shows its name as
  // the user gave it.
  if (reading.refusal) {
    PutNotes(err, patchName, reading);
    const int line = reading.refusal->line;
    return Fail(err, patchName + (line > 0 ? ":" + std::to_string(line) : std::string()),
                reading.refusal->text + "; " + Escaped(t.shown) + " not changed");
  }

  GameFile file;
  std::optional<GameValues> values = Load(file, t, err, true);
  if (!values) return 1;
  try {
    // The values come from this same open file, opened for writing before they were read.
    SaveValues(file, Applied(reading, *values));
  } catch (const FatalError& e) {
    return Fail(err, t.shown, Reason(e, Step::Save));
  }
  file.Close();
  // Notes come after the save, so a failed load or save prints its own message without them.
  PutNotes(err, patchName, reading);
  return 0;
}

// A lone "-" is no option, since import takes it as standard input; an empty argument is none
// either.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

// `args` starts with the command, not the program's name. `out` may be null, which Written reports
// as a failure.
int RunPatchCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (args.empty()) return UsageError(err, "a command is needed");
  const std::string& command = args[0];
  if (command == "--help" || command == "--version") {
    if (args.size() > 1) return UsageError(err, command + " takes nothing after it");
    return Written(out, err,
                   command == "--help" ? std::string(kUsage) + std::string(kHelp)
                                       : std::string(kCommandName) + " " + DV_VERSION + "\n");
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // Runs before the command is looked at, so an unknown command with an option after it is refused
  // for the option.
  for (const std::string& arg : rest)
    if (IsOption(arg)) return UsageError(err, "unknown option " + arg + " (name such a file ./" + arg + ")");

  if (command == "show" || command == "export") {
    if (rest.size() > 1) return UsageError(err, command + " takes at most one FILE");
    // "-" gets past IsOption, so it has to be refused here, where only a game file can be named.
    if (!rest.empty() && rest[0] == "-") return UsageError(err, "FILE cannot be standard input");
    Target t = TargetOf(rest.empty() ? nullptr : &rest[0]);
    return command == "show" ? Show(t, out, err) : Export(t, out, err);
  }
  if (command == "import") {
    if (rest.empty() || rest.size() > 2) return UsageError(err, "import takes a PATCH and at most one FILE");
    if (rest.size() == 2 && rest[1] == "-") return UsageError(err, "FILE cannot be standard input");
    return Import(rest[0], TargetOf(rest.size() == 2 ? &rest[1] : nullptr), in, err);
  }
  return UsageError(err, "unknown command " + command);
}

}  // namespace dv::patch
