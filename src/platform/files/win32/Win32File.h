// File access on Windows, with the same face as PosixFile. The file is opened
// sharing reading only: while it is held, no other program can open it for
// writing or rename or delete it, and a file that another program holds for
// writing (or runs from) refuses us with a sharing violation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/FileError.h"

namespace dv {

class Win32File {
 public:
  Win32File() = default;
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;
  ~Win32File() { Close(); }

  // Opens an existing file (UTF-8 name); never creates one. A directory or a
  // device is AccessDenied.
  FileError Open(const std::string& name, Access access);
  bool IsOpen() const { return handle_ != nullptr; }
  void Close();

  FileError ReadAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got);
  // *written (when given) says how many bytes landed.
  FileError WriteAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t* written = nullptr);
  FileError Flush();
  // The share mode of Open already keeps other writers out.
  FileError LockExclusive() { return FileError::None; }
  FileError Size(std::uint64_t* size) const;
  FileError Truncate(std::uint64_t size);
  // A file that is not sparse has its blocks already; nothing to reserve.
  FileError Reserve(std::uint64_t, std::uint64_t) { return FileError::None; }
  // Windows has no file-size limit per process.
  static bool SizeLimitAllows(std::uint64_t) { return true; }
  // None while the name still leads to the open file (same volume and file
  // index); FileNotFound when it is gone, AccessDenied when it is another.
  FileError StillNamed(const std::string& name) const;

 private:
  void* handle_ = nullptr;  // HANDLE; null when closed
};

}  // namespace dv
