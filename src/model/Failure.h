// A failure of the game file: the message of the fatal report and the site's
// address. Thrown where it happens; the editor reports it in one place
// (RunProgram), which closes the file and restores the screen first.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/FileError.h"

namespace dv {

namespace msg {
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kPathFileAccess = "Path/File access error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kTooManyFiles = "Too many files";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kDiskFull = "Disk full";
}  // namespace msg

// Segment:offset shown by the report; derived from the failing site so that
// each site names its own address.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  static constexpr CodeAddress Of(std::string_view file, unsigned line) {
    std::uint16_t hash = 0x811C;
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    for (char c : file) hash = static_cast<std::uint16_t>((hash ^ static_cast<unsigned char>(c)) * 0x0193);
    return {hash, static_cast<std::uint16_t>(line)};
  }
};

// What a failed save left in the file.
enum class FileLeft : std::uint8_t {
  Unsaid,       // not a save's failure, or its flush: what was written stands
  Untouched,    // refused before anything was written
  AsItWas,      // written in part, then every byte put back as it was
  MayHoldPart,  // written in part, and putting it back failed too
};

// FatalErrorReport: message, exit code 255. `file` is the system's refusal
// behind it, None where the program itself gave up.
struct FatalError {
  std::string_view message;
  CodeAddress address;
  FileError file = FileError::None;
  FileLeft left = FileLeft::Unsaid;

  FatalError(std::string_view text, CodeAddress at) : message(text), address(at) {}
  FatalError(FileError refusal, std::string_view text, CodeAddress at) : message(text), address(at), file(refusal) {}
};

}  // namespace dv
