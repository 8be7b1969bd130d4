// The few kinds of file refusal the program tells apart, whatever the system.
#pragma once

namespace dv {

enum class FileError {
  None,
  NotFound,      // no such file
  PathNotFound,  // a path component is missing or not a directory
  AccessDenied,  // refused, a read-only file written, not a regular file
  Sharing,       // busy: a running program's image, or held by another opener
  TooManyFiles,  // no free descriptor
  DiskFull,      // no room, or fewer bytes stored than asked
};

// ReadBesideWriters reads only, and is not refused while another program
// has the file open for writing.
enum class Access { ReadWrite, WriteOnly, ReadOnly, ReadBesideWriters };

}  // namespace dv
