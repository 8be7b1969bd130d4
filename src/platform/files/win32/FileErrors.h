// The Windows error codes of file operations sorted into the program's kinds
// of refusal, in one table. The codes are Windows' own numbers, so the table
// builds and is tested anywhere.
#pragma once

#include <cstdint>

#include "platform/files/FileError.h"

namespace dv::win32 {

namespace err {
inline constexpr std::uint32_t kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
                               kSharingViolation = 32, kLockViolation = 33, kHandleDiskFull = 39, kDiskFull = 112,
                               kInvalidName = 123, kBadPathname = 161, kFilenameTooLong = 206,
                               kDiskQuotaExceeded = 1295, kNoSystemResources = 1450, kNotEnoughQuota = 1816;
}

// Any code not in the table is an access refusal.
FileError ErrorFromWin32(std::uint32_t code);

}  // namespace dv::win32
