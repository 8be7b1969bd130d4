#include "model/GameFile.h"

#include <cstring>

#include "model/Failure.h"

namespace dv {

std::string_view FileErrorMessage(FileError error) {
  switch (error) {
    case FileError::NotFound: return msg::kFileNotFound;
    case FileError::PathNotFound: return msg::kPathNotFound;
    case FileError::Sharing: return msg::kPermissionDenied;
    case FileError::TooManyFiles: return msg::kTooManyFiles;
    case FileError::DiskFull: return msg::kDiskFull;
    case FileError::AccessDenied:
    case FileError::None: break;
  }
  return msg::kPathFileAccess;
}

void FailFile(FileError error, const char* file, unsigned line) {
  throw FatalError(error, FileErrorMessage(error), CodeAddress::Of(file, line));
}

std::string GameFile::Found(const std::string& directory, const std::string& fileName, Access probeAccess) {
  name_.clear();
  std::string name = directory + "/" + fileName;
  SystemFile probe;
  FileError error = probe.Open(name, probeAccess);
#ifndef _WIN32
  if (error == FileError::NotFound) {
    // Names were not case-sensitive where this file comes from.
    std::string other = FindNameIgnoringCase(directory, fileName);
    if (!other.empty()) {
      name = directory + "/" + other;
      error = probe.Open(name, probeAccess);
    }
  }
#endif
  if (error != FileError::NotFound && error != FileError::PathNotFound) name_ = name;
  if (error != FileError::None) FailFile(error);
  return name;
}

void GameFile::Open(const std::string& directory, const std::string& fileName) {
  std::string name = Found(directory, fileName, Access::ReadOnly);
  FileError error = file_.Open(name, Access::ReadWrite);
  if (error == FileError::AccessDenied) error = file_.Open(name, Access::WriteOnly);
  if (error == FileError::AccessDenied) error = file_.Open(name, Access::ReadOnly);
  if (error != FileError::None) FailFile(error);
  // A second copy of the editor on the same file would undo this one's save.
  error = file_.LockExclusive();
  if (error != FileError::None) FailFile(error);
}

void GameFile::OpenForReading(const std::string& directory, const std::string& fileName) {
  std::string name = Found(directory, fileName, Access::ReadBesideWriters);
  FileError error = file_.Open(name, Access::ReadBesideWriters);
  if (error != FileError::None) FailFile(error);
}

void GameFile::CheckStillNamed() {
  FileError error = file_.StillNamed(name_);
  if (error != FileError::None) FailFile(error);
}

void GameFile::ReadAt(std::uint64_t offset, std::size_t count, void* field) {
  std::size_t got = 0;
  FileError error = file_.ReadAt(offset, field, count, &got);
  if (error != FileError::None) FailFile(error);
  std::memset(static_cast<unsigned char*>(field) + got, 0, count - got);
}

void GameFile::WriteAt(std::uint64_t offset, std::size_t count, const void* field) {
  FileError error = file_.WriteAt(offset, field, count);
  if (error != FileError::None) FailFile(error);
}

void GameFile::Flush() {
  FileError error = file_.Flush();
  if (error != FileError::None) FailFile(error);
}

}  // namespace dv
