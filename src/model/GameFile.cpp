/*
 * Finds, opens, reads and writes the game file through one SystemFile handle, and turns each
 * refusal into a thrown FatalError. Both ways of opening go through Found, which settles the name
 * that CheckStillNamed later compares with the open file. WriteWhole does all its refusable
 * preparation first, then writes, and on a failed write puts the old bytes back before it throws.
 */
#include "model/GameFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/Failure.h"

namespace dv {

std::string_view FileErrorMessage(FileError error) {
  switch (error) {
    case FileError::NotFound: return msg::kFileNotFound;
    case FileError::PathNotFound: return msg::kPathNotFound;
    case FileError::Sharing: return msg::kPermissionDenied;
    case FileError::TooManyFiles: return msg::kTooManyFiles;
    case FileError::DiskFull: return msg::kDiskFull;
    // No message of their own: these fall through to the general one after the switch.
    case FileError::AccessDenied:
    case FileError::None: break;
  }
  return msg::kPathFileAccess;
}

void FailFile(FileError error, const char* file, unsigned line) {
  throw FatalError(error, FileErrorMessage(error), CodeAddress::Of(file, line));
}

namespace {

// Like FailFile, but the error also carries what the save left behind. The default arguments are
// evaluated at the call, so each caller reports its own line.
[[noreturn]] void FailLeaving(FileError error, FileLeft left, const char* file = __builtin_FILE(),
                              unsigned line = __builtin_LINE()) {
  FatalError failure(error, FileErrorMessage(error), CodeAddress::Of(file, line));
  failure.left = left;
  throw failure;
}

struct Span {
  std::uint64_t offset;
  std::uint64_t count;
};

// The pieces' ranges, with those less than a page apart taken as one: the
// few places a save writes, each reserved once.
std::vector<Span> RangesOf(std::span<const FilePiece> pieces) {
  std::vector<Span> ranges;
  for (const FilePiece& p : pieces) ranges.push_back({p.offset, p.count});
  std::sort(ranges.begin(), ranges.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
  std::vector<Span> merged;
  for (const Span& r : ranges) {
    // Relies on the sort: only the last merged range can touch r. Ranges 100 to 104 and 4000 to
    // 4004 become one of 3904 bytes; one starting at 9000 would open a second, as 9000 exceeds
    // 4004 + 4096.
    if (!merged.empty() && r.offset <= merged.back().offset + merged.back().count + 4096) {
      Span& last = merged.back();
      // The max keeps the end from moving back when r lies wholly inside the last range.
      last.count = std::max(last.offset + last.count, r.offset + r.count) - last.offset;
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

}  // namespace

std::string GameFile::Found(const std::string& directory, const std::string& fileName, Access probeAccess) {
  // Cleared first, so that a search that finds nothing does not leave the name of an earlier one.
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
  // Only AccessDenied leads to the next weaker access; a sharing refusal, for instance, skips both
  // lines and is thrown as it stands.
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

// Needs the name_ that Found stores, so a successful Open or OpenForReading has to come first.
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

void GameFile::WriteWhole(std::span<const FilePiece> pieces) {
  std::uint64_t end = 0;
  // The pieces may come in any offset order, so the furthest end is searched for, not taken from
  // the last piece.
  for (const FilePiece& p : pieces) end = std::max(end, p.offset + p.count);
  // Past the limit a write stores only what fits below it.
  if (!SystemFile::SizeLimitAllows(end)) FailLeaving(FileError::DiskFull, FileLeft::Untouched);
  for (const Span& r : RangesOf(pieces))
    if (FileError error = file_.Reserve(r.offset, r.count); error != FileError::None)
      FailLeaving(error, FileLeft::Untouched);

  // What each write will cover, and the size, noted before the first.
  std::uint64_t size = 0;
  if (FileError error = file_.Size(&size); error != FileError::None) FailLeaving(error, FileLeft::Untouched);
  // All old bytes are read before any write, so a failed read can still be reported as Untouched,
  // and no saved copy contains new data.
  std::vector<std::vector<std::uint8_t>> old(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    old[i].resize(pieces[i].count);
    std::size_t got = 0;
    FileError error = file_.ReadAt(pieces[i].offset, old[i].data(), pieces[i].count, &got);
    if (error != FileError::None) FailLeaving(error, FileLeft::Untouched);
    old[i].resize(got);  // the rest lies past the end, which the size puts back
  }

  for (std::size_t k = 0; k < pieces.size(); ++k) {
    std::size_t written = 0;
    const FileError error = file_.WriteAt(pieces[k].offset, pieces[k].bytes, pieces[k].count, &written);
    if (error == FileError::None) continue;
    // A short write left part of piece k.
    const std::size_t landed = k + (written > 0 ? 1 : 0);
    if (landed == 0) FailLeaving(error, FileLeft::Untouched);
    bool back = true;
    // A piece that cannot be restored does not stop the loop; the others are still put back, and
    // the result is reported as MayHoldPart.
    for (std::size_t i = 0; i < landed; ++i)
      if (!old[i].empty() && file_.WriteAt(pieces[i].offset, old[i].data(), old[i].size()) != FileError::None)
        back = false;
    std::uint64_t now = 0;
    // The old bytes all lie below the old size, so cutting the file back removes only what the
    // writes added.
    if (file_.Size(&now) != FileError::None || (now > size && file_.Truncate(size) != FileError::None)) back = false;
    // The restored bytes must be flushed too before the file may be reported as AsItWas.
    if (file_.Flush() != FileError::None) back = false;
    // The error passed on is the one that stopped the save, not one met while restoring.
    FailLeaving(error, back ? FileLeft::AsItWas : FileLeft::MayHoldPart);
  }
  // A save the user saw is a save that reached the disk.
  Flush();
}

// When this fails at the end of WriteWhole, nothing is put back: the error goes through FailFile
// and keeps FileLeft::Unsaid.
void GameFile::Flush() {
  FileError error = file_.Flush();
  if (error != FileError::None) FailFile(error);
}

}  // namespace dv
