// The Windows file layer on a real file system (under wine here).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "model/Failure.h"
#include "model/GameFile.h"
#include "model/GameValues.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

// Turns the outcome of an open into text the tests can compare. The GameFile is local to the try
// block, so it does not outlive the call, and an exception other than FatalError still fails the
// test.
std::string OpenMessage(const std::string& directory) {
  try {
    GameFile file;
    file.Open(directory);
    return "opened";
  } catch (const FatalError& e) {
    return std::string(e.message);
  }
}

TEST(Win32File, WhileHeldAnotherOpenerIsRefusedWithPermissionDenied) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  GameFile held;
  held.Open(dir.path());
  EXPECT_EQ(OpenMessage(dir.path()), "Permission denied");
  Win32File reader;
  // Asking for less access does not help: a plain read-only open is refused as well while the file
  // is held. OpenForReading below gets in, so the two do not open the file on the same terms.
  EXPECT_EQ(reader.Open(dir.file("DOOM.EXE"), Access::ReadOnly), FileError::Sharing);
  // Reading alone, as show and export do, is let through; it takes no lock.
  GameFile alongside;
  alongside.OpenForReading(dir.path());
  GameValues values;
  LoadValues(alongside, values);
  EXPECT_EQ(values[ValueId::InitialHealth], 100);
  alongside.Close();
  // Nor can it be renamed away beneath the holder.
  std::error_code ec;
  // The overload with an error_code reports the refusal as a value; the other one would throw and
  // end the test.
  std::filesystem::rename(dir.file("DOOM.EXE"), dir.file("OTHER.EXE"), ec);
  EXPECT_TRUE(ec);
  held.Close();
  // The same call that was refused above now succeeds, which ties the refusal to the holder and
  // not to the file or its directory.
  EXPECT_EQ(OpenMessage(dir.path()), "opened");
}

TEST(Win32File, AFileWrittenByAnotherProgramRefusesUs) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  // This handle shares reading and writing, so it raises no objection of its own. Windows checks
  // sharing in both directions, and the refusal has to come from Open not tolerating a writer that
  // is already there.
  HANDLE other = CreateFileW((std::filesystem::path(dir.path()) / "DOOM.EXE").wstring().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenMessage(dir.path()), "Permission denied");
  CloseHandle(other);
}

TEST(Win32File, AReadOnlyFileOpensForReadingAndRefusesTheFirstWrite) {
  dvtest::TempDir dir;
  const auto sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  const std::wstring name = (std::filesystem::path(dir.path()) / "DOOM.EXE").wstring();
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  // Finds out whether the attribute really stops this user from writing. If the open succeeds, the
  // refusal expected below could not happen, so the test is skipped after the attribute is put
  // back.
  HANDLE probe = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    // wine keeps the attribute in the Unix permissions, which root passes.
    GTEST_SKIP() << "this user may write a read-only file";
  }
  std::string message;
  {
    // The inner block ends the life of file before the attribute is changed and the bytes are read
    // back.
    GameFile file;
    file.Open(dir.path());
    GameValues values;
    LoadValues(file, values);
    EXPECT_EQ(values[ValueId::InitialHealth], 100);
    try {
      // Opening and loading have succeeded by now, so the refusal has to come from the write. If
      // nothing is thrown, message stays empty and the comparison below fails.
      SaveValues(file, values);
    } catch (const FatalError& e) {
      message = e.message;
    }
  }
  EXPECT_EQ(message, "Path/File access error");
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The refused save must leave the file byte for byte as it was, with no part written.
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

// What the whole-or-nothing save needs of the file besides writing: the
// size, how many bytes a write stored, and a file cut back to its old size.
// (Wine stores past any byte-range lock, so a failing write is provoked on
// Linux; the routine is the same.)
TEST(Win32File, TheSizeIsNotedAndALengthenedFileCutBack) {
  dvtest::TempDir dir;
  auto before = dvtest::SampleBytes();
  before.resize(548350);
  dvtest::WriteBytes(dir.file("DOOM.EXE"), before);
  Win32File file;
  ASSERT_EQ(file.Open(dir.file("DOOM.EXE"), Access::ReadWrite), FileError::None);
  std::uint64_t size = 0;
  ASSERT_EQ(file.Size(&size), FileError::None);
  EXPECT_EQ(size, 548350u);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  std::size_t written = 0;
  ASSERT_EQ(file.WriteAt(548376, bytes, 4, &written), FileError::None);
  EXPECT_EQ(written, 4u);
  ASSERT_EQ(file.Size(&size), FileError::None);
  EXPECT_EQ(size, 548380u);
  EXPECT_EQ(file.Truncate(548350), FileError::None);
  EXPECT_EQ(file.Reserve(548348, 32), FileError::None);
  EXPECT_TRUE(Win32File::SizeLimitAllows(548380));
  file.Close();
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == before);
}

TEST(Win32File, MissingFileDirectoryAndMissingPathEachHaveTheirMessage) {
  dvtest::TempDir dir;
  EXPECT_EQ(OpenMessage(dir.path()), "File not found");
  // The failed open must not have created the file it was looking for.
  EXPECT_FALSE(std::filesystem::exists(dir.file("DOOM.EXE")));
  EXPECT_EQ(OpenMessage(dir.file("NO-SUCH-DIR")), "Path not found");
  // Made last, because the first check needs the name to be absent. A directory under the file's
  // name is found but cannot be opened as a file, hence a different message.
  std::filesystem::create_directory(dir.file("DOOM.EXE"));
  EXPECT_EQ(OpenMessage(dir.path()), "Path/File access error");
}

TEST(Win32File, TheNameIsFoundWhateverItsCase) {
  dvtest::TempDir dir;
  // Written in lower case, while the other tests here use DOOM.EXE, so the open depends on a
  // lookup that ignores case.
  dvtest::WriteBytes(dir.file("doom.exe"), dvtest::SampleBytes());
  EXPECT_EQ(OpenMessage(dir.path()), "opened");
}

}  // namespace
}  // namespace dv
