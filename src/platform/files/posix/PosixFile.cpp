/*
 * Does positioned reads, writes and upkeep on one regular file through a single descriptor, and
 * turns errno into the program's FileError kinds. Open must succeed first; the descriptor then
 * stays in fd_ until Close, another Open, a move or the destructor, and -1 stands for no file.
 * Reads and writes carry their own offset, so calls share no file position. Reading, writing,
 * truncating, reserving, syncing and locking start again when a signal interrupts them (EINTR).
 */
#include "platform/files/posix/PosixFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/SignalHold.h"

namespace dv {

FileError ErrorFromErrno(int err) {
  switch (err) {
    case 0: return FileError::None;
    case ENOENT: return FileError::NotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return FileError::PathNotFound;
    case ETXTBSY:
    case EBUSY: return FileError::Sharing;
    case EMFILE:
    case ENFILE: return FileError::TooManyFiles;
    case ENOSPC:
    case EDQUOT:
    // EFBIG is what a write past the file-size limit returns while FileSizeLimitFails keeps
    // SIGXFSZ from ending the process.
    case EFBIG: return FileError::DiskFull;
    default: return FileError::AccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EBADF, EIO, ...
  }
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    // Closes the file held so far, which would otherwise leak. The self-assignment test matters
    // here: without it this would close the very file being moved.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileError PosixFile::Open(const std::string& name, Access access) {
  Close();
  int mode = access == Access::ReadWrite ? O_RDWR : access == Access::WriteOnly ? O_WRONLY : O_RDONLY;
  // O_NONBLOCK keeps the open from waiting on a FIFO, O_NOCTTY keeps a terminal from becoming the
  // controlling one, and O_CLOEXEC keeps the descriptor out of programs started later.
  int fd = ::open(name.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  struct stat st {};
  // The type is checked on the open descriptor, not on the name, so the file checked is the file
  // used even if the name changes meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileError::AccessDenied;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return FileError::None;
}

void PosixFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Loops because pread may return less than asked. Starting at or past the end gives None with *got
// 0; on an error *got is not set.
FileError PosixFile::ReadAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got) {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(data);
  while (done < count) {
    ssize_t n = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  *got = done;
  return FileError::None;
}

FileError PosixFile::WriteAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t* written) {
  FileSizeLimitFails limitFails;
  ssize_t n;
  do {
    n = ::pwrite(fd_, data, count, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (written) *written = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 0) return ErrorFromErrno(errno);
  // A short write is not continued: if 200 of 512 bytes land, *written is 200 and the result is
  // DiskFull.
  if (static_cast<std::size_t>(n) != count) return FileError::DiskFull;
  return FileError::None;
}

FileError PosixFile::Size(std::uint64_t* size) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
  *size = static_cast<std::uint64_t>(st.st_size);
  return FileError::None;
}

FileError PosixFile::Truncate(std::uint64_t size) {
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0 ? FileError::None : ErrorFromErrno(errno);
}

FileError PosixFile::Reserve(std::uint64_t offset, std::uint64_t count) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  int r;
  do {
    // With offset 4096 and count 512 on a 4096-byte file, space is set aside up to 4608 while the
    // size stays 4096.
    r = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(count));
  } while (r != 0 && errno == EINTR);
  if (r != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) return FileError::DiskFull;
#else
  // The browser's file system has no blocks to allocate (its fallocate
  // ignores the mode and would lengthen the file).
  (void)offset;
  (void)count;
#endif
  // Not on this file system (EOPNOTSUPP), nor for this access: the writes
  // find out for themselves.
  return FileError::None;
}

bool PosixFile::SizeLimitAllows(std::uint64_t end) {
#ifdef __EMSCRIPTEN__
  (void)end;
  return true;
#else
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  // `end` is the offset just past the last byte: under a limit of 1000, 10 bytes at 990 end at
  // 1000 and are allowed, 11 are not.
  return end <= static_cast<std::uint64_t>(limit.rlim_cur);
#endif
}

FileError PosixFile::Flush() {
  int r;
  do {
    r = ::fsync(fd_);
  } while (r != 0 && errno == EINTR);
  // EINVAL: a file that cannot be synced; the writes stand as they landed.
  if (r == 0 || errno == EINVAL) return FileError::None;
  return ErrorFromErrno(errno);
}

FileError PosixFile::LockExclusive() {
  int r;
  do {
    // The lock belongs to this open of the file, so a second open in the same process is refused
    // too. Nothing here unlocks it; closing the descriptor lets it go.
    r = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  // Only a lock held elsewhere refuses. No locks on this file system
  // (ENOLCK, EOPNOTSUPP), or none for this access (NFS wants write access
  // for an exclusive lock: EBADF), means going on without one.
  return r != 0 && errno == EWOULDBLOCK ? FileError::Sharing : FileError::None;
}

FileError PosixFile::StillNamed(const std::string& name) const {
  struct stat named {};
  struct stat open {};
  if (::stat(name.c_str(), &named) != 0) return ErrorFromErrno(errno);
  if (::fstat(fd_, &open) != 0) return ErrorFromErrno(errno);
  if (named.st_dev != open.st_dev || named.st_ino != open.st_ino) return FileError::AccessDenied;
  return FileError::None;
}

std::string FindNameIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return {};
  std::string found;
  int matches = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    if (name == entry->d_name) continue;
    if (::strcasecmp(name.c_str(), entry->d_name) == 0) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Two candidates are as good as none: for "GAME.DAT", a directory with both "game.dat" and
  // "Game.dat" gives an empty string rather than a choice by directory order.
  return matches == 1 ? found : std::string{};
}

}  // namespace dv
