// File access on POSIX, with the system's refusals sorted into the few kinds
// the program tells apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/FileError.h"

namespace dv {

FileError ErrorFromErrno(int err);

class PosixFile {
 public:
  PosixFile() = default;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  PosixFile& operator=(PosixFile&& other) noexcept;
  ~PosixFile() { Close(); }

  // Opens an existing regular file; never creates one and never blocks on a
  // FIFO. Anything but a regular file is AccessDenied.
  FileError Open(const std::string& name, Access access);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Reads up to count bytes at offset; *got says how many came before the end.
  FileError ReadAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got);
  // Writes exactly count bytes at offset, or reports DiskFull for a short
  // write; *written (when given) says how many landed.
  FileError WriteAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t* written = nullptr);
  // Puts the writes on the disk. A file that cannot be synced (EINVAL) is
  // no failure: what was written stands.
  FileError Flush();
  // Takes an exclusive advisory lock without waiting: Sharing when another
  // open of the file holds one. A file system without locks is no refusal,
  // nor is a lock the access granted cannot take.
  FileError LockExclusive();
  FileError Size(std::uint64_t* size) const;
  // Shortens the file to `size` bytes.
  FileError Truncate(std::uint64_t size);
  // Allocates the range's blocks without changing the size, so that writes
  // into it cannot run out of space: DiskFull when there is no room (or no
  // quota) for them. A file system that cannot allocate ahead is no refusal.
  FileError Reserve(std::uint64_t offset, std::uint64_t count);
  // Whether the process's file-size limit lets writes reach `end`.
  static bool SizeLimitAllows(std::uint64_t end);
  // Whether `name` still names this open file (same device and inode):
  // NotFound when the name is gone, AccessDenied when it names another.
  FileError StillNamed(const std::string& name) const;

 private:
  int fd_ = -1;
};

// The one name in the directory that equals `name` ignoring case, other than
// `name` itself; empty when there is none or more than one.
std::string FindNameIgnoringCase(const std::string& directory, const std::string& name);

}  // namespace dv
