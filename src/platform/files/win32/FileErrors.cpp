/*
 * Maps a Windows error number to a FileError by searching a constant table from the top.
 */
#include "platform/files/win32/FileErrors.h"

#include <array>
#include <utility>

namespace dv::win32 {

namespace {

// The row count is part of the type, so adding a row without raising it does not compile.
constexpr std::array<std::pair<std::uint32_t, FileError>, 15> kTable{{
    {0, FileError::None},
    {err::kFileNotFound, FileError::NotFound},
    {err::kPathNotFound, FileError::PathNotFound},
    {err::kInvalidName, FileError::PathNotFound},
    {err::kBadPathname, FileError::PathNotFound},
    {err::kFilenameTooLong, FileError::PathNotFound},
    {err::kAccessDenied, FileError::AccessDenied},
    {err::kSharingViolation, FileError::Sharing},
    {err::kLockViolation, FileError::Sharing},
    {err::kTooManyOpenFiles, FileError::TooManyFiles},
    // What Windows gives when it runs out of handles.
    {err::kNoSystemResources, FileError::TooManyFiles},
    {err::kNotEnoughQuota, FileError::TooManyFiles},
    {err::kDiskFull, FileError::DiskFull},
    {err::kHandleDiskFull, FileError::DiskFull},
    {err::kDiskQuotaExceeded, FileError::DiskFull},
}};

}  // namespace

FileError ErrorFromWin32(std::uint32_t code) {
  // Several codes may share one kind: 4, 1450 and 1816 all give TooManyFiles. A code that matches
  // no row drops out of the loop to the default.
  for (auto [c, kind] : kTable)
    if (c == code) return kind;
  return FileError::AccessDenied;
}

}  // namespace dv::win32
