/*
 * Wraps one disk file in a Win32 handle and turns each failed call into a FileError through
 * GetLastError. Open must succeed before the reads, writes and size calls, which pass handle_ on
 * without checking it. Reads and writes carry their own offset in an OVERLAPPED, so no call
 * depends on where an earlier one left the file pointer.
 */
#include "platform/files/win32/Win32File.h"

#include <windows.h>

#include <climits>

#include "platform/files/win32/FileErrors.h"

namespace dv {

// Ties the err constants to the macros of windows.h; a value that differs stops the build.
static_assert(win32::err::kFileNotFound == ERROR_FILE_NOT_FOUND && win32::err::kPathNotFound == ERROR_PATH_NOT_FOUND &&
              win32::err::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES &&
              win32::err::kAccessDenied == ERROR_ACCESS_DENIED &&
              win32::err::kSharingViolation == ERROR_SHARING_VIOLATION &&
              win32::err::kLockViolation == ERROR_LOCK_VIOLATION &&
              win32::err::kHandleDiskFull == ERROR_HANDLE_DISK_FULL && win32::err::kDiskFull == ERROR_DISK_FULL &&
              win32::err::kInvalidName == ERROR_INVALID_NAME && win32::err::kBadPathname == ERROR_BAD_PATHNAME &&
              win32::err::kFilenameTooLong == ERROR_FILENAME_EXCED_RANGE &&
              win32::err::kNoSystemResources == ERROR_NO_SYSTEM_RESOURCES &&
              win32::err::kNotEnoughQuota == ERROR_NOT_ENOUGH_QUOTA);

namespace {

// Call it straight after the failing call: another Win32 call in between may replace the thread's
// last error.
FileError LastError() { return win32::ErrorFromWin32(GetLastError()); }

// Converts in two passes, the first only to learn the length. The explicit size leaves the
// terminator out of n; the wstring supplies its own.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Splits the offset into two 32-bit halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

FileError Win32File::Open(const std::string& name, Access access) {
  // The old file goes first, so a failed Open leaves the object closed.
  Close();
  DWORD want = access == Access::ReadWrite   ? GENERIC_READ | GENERIC_WRITE
               : access == Access::WriteOnly ? GENERIC_WRITE
                                             : GENERIC_READ;
  DWORD share = access == Access::ReadBesideWriters ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  HANDLE h = CreateFileW(Wide(name).c_str(), want, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Failure is INVALID_HANDLE_VALUE, not null; returning here keeps it out of handle_, where
  // anything but null counts as open.
  if (h == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return FileError::AccessDenied;
  }
  handle_ = h;
  return FileError::None;
}

FileError Win32File::StillNamed(const std::string& name) const {
  // No access asked, so neither our own share mode nor another's refuses.
  HANDLE named = CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  // The index is unique only within a volume, so the serial number must match too. If either query
  // fails, the answer is AccessDenied.
  bool same = GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(static_cast<HANDLE>(handle_), &b) &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same ? FileError::None : FileError::AccessDenied;
}

void Win32File::Close() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

FileError Win32File::ReadAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got) {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(data);
  while (done < count) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    // ReadFile counts in a DWORD, so a large request goes in pieces: 5 GiB asks for 2147483647
    // bytes twice, then 1073741826.
    DWORD ask = static_cast<DWORD>(count - done > INT_MAX ? INT_MAX : count - done);
    if (!ReadFile(static_cast<HANDLE>(handle_), bytes + done, ask, &n, &at)) {
      // Reading at or past the end is no error: the loop stops and *got tells how much came. On a
      // real failure *got is not set.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;
    done += n;
  }
  *got = done;
  return FileError::None;
}

FileError Win32File::WriteAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t* written) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (written) *written = 0;
  // Unlike ReadAt, a write is one call and never split; a larger count is refused before anything
  // is written.
  if (count > INT_MAX) return FileError::DiskFull;
  BOOL ok = WriteFile(static_cast<HANDLE>(handle_), data, static_cast<DWORD>(count), &n, &at);
  if (written) *written = n;
  if (!ok) return LastError();
  // A short write that Windows reports as success still counts as a failure, with *written holding
  // the part that landed.
  if (n != count) return FileError::DiskFull;
  return FileError::None;
}

FileError Win32File::Size(std::uint64_t* size) const {
  LARGE_INTEGER n{};
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &n)) return LastError();
  *size = static_cast<std::uint64_t>(n.QuadPart);
  return FileError::None;
}

FileError Win32File::Truncate(std::uint64_t size) {
  // Sets the end of file directly, without moving the file pointer; a size beyond the present end
  // extends the file.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (SetFileInformationByHandle(static_cast<HANDLE>(handle_), FileEndOfFileInfo, &end, sizeof end))
    return FileError::None;
  return LastError();
}

FileError Win32File::Flush() {
  if (FlushFileBuffers(static_cast<HANDLE>(handle_))) return FileError::None;
  return LastError();
}

}  // namespace dv
