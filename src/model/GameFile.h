// GameFile: the one open handle on DOOM.EXE, from start-up to the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "model/Failure.h"
#ifdef _WIN32
#include "platform/files/win32/Win32File.h"
#else
#include "platform/files/posix/PosixFile.h"
#endif

namespace dv {

#ifdef _WIN32
using SystemFile = Win32File;
#else
using SystemFile = PosixFile;
#endif

inline constexpr const char* kGameFileName = "DOOM.EXE";

// The fatal message for a file refusal.
std::string_view FileErrorMessage(FileError error);

// Throws the fatal report for a failed file operation, addressed by the
// caller's site, taken the way ConsoleError takes it.
[[noreturn]] void FailFile(FileError error, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// One write of a save: `count` bytes at a file offset (counted from 0).
struct FilePiece {
  std::uint64_t offset;
  std::size_t count;
  const void* bytes;
};

class GameFile {
 public:
  // Start-up: makes sure the file exists (opened for reading and closed
  // again), then opens it for read and write, falling back to write-only
  // and then read-only access when the system refuses, and locks it
  // against a second copy of the editor. When no file in the directory has
  // exactly that name, the one that matches it ignoring case.
  void Open(const std::string& directory = ".", const std::string& fileName = kGameFileName);
  // The same file found the same way, opened only to read: no lock, and not
  // refused while the editor holds the file.
  void OpenForReading(const std::string& directory = ".", const std::string& fileName = kGameFileName);
  bool IsOpen() const { return file_.IsOpen(); }
  // The path opened: the directory, a slash, and the name found in it; set
  // once the name is found, so that a refusal after that can name it.
  const std::string& Name() const { return name_; }
  void Close() { file_.Close(); }

  // At a file offset, counted from 0. A short read fills the rest with zeros.
  void ReadAt(std::uint64_t offset, std::size_t count, void* field);
  void Flush();
  // Every piece written in order, then the flush; or, when a write fails,
  // the file as it was: what the failed writes covered is put back, a file
  // they lengthened is cut back, and the failure says so (FatalError::left).
  // Refused before the first write where the file-size limit stops short of
  // the last piece's end or the file system has no room for the pieces.
  void WriteWhole(std::span<const FilePiece> pieces);
  // Fails unless the name opened at start-up still names the open file: a
  // file replaced or removed meanwhile would take a save the user never sees.
  void CheckStillNamed();

 private:
  // The path to open: `fileName`, or the one name that matches it ignoring case.
  std::string Found(const std::string& directory, const std::string& fileName, Access probe);

  SystemFile file_;
  std::string name_;
};

}  // namespace dv
