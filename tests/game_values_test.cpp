// LoadValues and SaveValues on real files: which bytes, where, in what order,
// and nothing else.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "core/GameFile.h"
#include "core/GameValues.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kFullSize = 548380;

// Where each field lives, written out here on its own so that a slip in the
// program's table shows up: file offset, width. Ammunition in file order:
// bullets, shells, cells, rockets.
struct Place {
  const char* name;
  std::size_t offset;
  int bytes;
};

std::int64_t Field(const GameValues& v, int i) {
  switch (i) {
    case 0: return v.InitialArmor;
    case 1: return v.InitialHealth;
    case 2: return v.InitialBullets;
    case 3: return v.MaxBullets;
    case 4: return v.MaxShells;
    case 5: return v.MaxCells;
    case 6: return v.MaxRockets;
    case 7: return v.ItemBullets;
    case 8: return v.ItemShells;
    case 9: return v.ItemCells;
    default: return v.ItemRockets;
  }
}

constexpr Place kPlaces[] = {
    {"InitialArmor", 324776, 2}, {"InitialHealth", 324783, 2}, {"InitialBullets", 324820, 4},
    {"MaxBullets", 548348, 4},   {"MaxShells", 548352, 4},     {"MaxCells", 548356, 4},
    {"MaxRockets", 548360, 4},   {"ItemBullets", 548364, 4},   {"ItemShells", 548368, 4},
    {"ItemCells", 548372, 4},    {"ItemRockets", 548376, 4},
};

// Every byte different from its neighbours, so a misplaced byte is noticed.
Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + 7) ^ (i >> 8));
  return b;
}

void PutLE(Bytes& b, std::size_t offset, std::int64_t value, int count) {
  for (int i = 0; i < count; ++i) b.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

GameValues Distinct() {
  GameValues v;
  v.InitialArmor = 0x0102;
  v.InitialHealth = 100;
  v.InitialBullets = 0x03040506;
  v.MaxBullets = 0x0708090A;
  v.MaxShells = 1000000;
  v.MaxCells = 0x11121314;
  v.MaxRockets = 0x15161718;
  v.ItemBullets = 0x191A1B1C;
  v.ItemShells = 0x1D1E1F20;
  v.ItemCells = 0x21222324;
  v.ItemRockets = 0x25262728;
  return v;
}

class GameValuesFile : public ::testing::Test {
 protected:
  dvtest::TempDir dir;
  std::string path = dir.file("DOOM.EXE");

  GameValues Load(const Bytes& content) {
    dvtest::WriteBytes(path, content);
    GameFile file;
    file.Open(dir.path());
    GameValues v;
    LoadValues(file, v);
    return v;
  }
  Bytes Save(const Bytes& content, const GameValues& v, std::int16_t& pending) {
    dvtest::WriteBytes(path, content);
    GameFile file;
    file.Open(dir.path());
    SaveValues(file, v, pending);
    file.Close();
    return dvtest::ReadBytes(path);
  }
};

TEST_F(GameValuesFile, SaveWritesThePatchAndEachFieldAtItsPlaceAndNothingElse) {
  const Bytes before = Pattern(kFullSize + 1000);
  const GameValues v = Distinct();
  std::int16_t pending = 1;
  const Bytes after = Save(before, v, pending);
  EXPECT_EQ(pending, 0);
  ASSERT_EQ(after.size(), before.size());

  // The patch and InitialArmor: six consecutive bytes.
  EXPECT_EQ(Bytes(after.begin() + 324772, after.begin() + 324778), (Bytes{0x00, 0xC7, 0x45, 0x2E, 0x02, 0x01}));
  EXPECT_EQ(after[324783], 0x64);
  EXPECT_EQ(after[324784], 0x00);
  EXPECT_EQ(Bytes(after.begin() + 548352, after.begin() + 548356), (Bytes{0x40, 0x42, 0x0F, 0x00}));  // MaxShells

  Bytes want = before;
  PutLE(want, 324772, 0x2E45C700, 4);
  for (int i = 0; i < 11; ++i) PutLE(want, kPlaces[i].offset, Field(v, i), kPlaces[i].bytes);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (after[i] != want[i]) ADD_FAILURE() << "byte at offset " << i << " is " << int(after[i]) << ", want " << int(want[i]);
}

TEST_F(GameValuesFile, LoadTakesEachFieldFromItsPlace) {
  Bytes content = Pattern(kFullSize);
  const GameValues v = Distinct();
  for (int i = 0; i < 11; ++i) PutLE(content, kPlaces[i].offset, Field(v, i), kPlaces[i].bytes);
  EXPECT_EQ(Load(content), v);

  // Any bit pattern is accepted: 0xFF 0xFF is -1, 0x80000000 the lowest.
  PutLE(content, 324776, 0xFFFF, 2);
  PutLE(content, 548376, 0x80000000, 4);
  GameValues odd = Load(content);
  EXPECT_EQ(odd.InitialArmor, -1);
  EXPECT_EQ(odd.ItemRockets, INT32_MIN);
}

TEST_F(GameValuesFile, SavedValuesLoadBackIncludingNegativeAndExtremeOnes) {
  GameValues v;
  v.InitialArmor = INT16_MIN;
  v.InitialHealth = -1;
  v.InitialBullets = INT32_MIN;
  v.MaxBullets = INT32_MAX;
  v.MaxShells = -1;
  v.MaxCells = -1000000;
  v.MaxRockets = 0;
  v.ItemBullets = -2;
  v.ItemShells = INT16_MIN - 1;
  v.ItemCells = 65536;
  v.ItemRockets = -256;
  std::int16_t pending = 1;
  Save(dvtest::SampleBytes(), v, pending);
  GameFile file;
  file.Open(dir.path());
  GameValues back;
  LoadValues(file, back);
  EXPECT_EQ(back, v);
}

TEST_F(GameValuesFile, AShortFileKeepsTheLowBytesOfACutItemAndZerosTheRest) {
  const Bytes full = [] {
    Bytes b = Pattern(kFullSize);
    for (const Place& p : kPlaces) PutLE(b, p.offset, -1, p.bytes);  // all bits set
    return b;
  }();
  struct Case {
    std::size_t size;
    const char* what;
  } cases[] = {
      {0, "empty"},
      {324777, "InitialArmor cut after its low byte"},
      {324778, "InitialArmor whole, the rest missing"},
      {324823, "InitialBullets cut after three bytes"},
      {548350, "MaxBullets cut after two bytes"},
      {548379, "ItemRockets cut after three bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameValues v = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size)));
    for (int i = 0; i < 11; ++i) {
      const Place& p = kPlaces[i];
      std::uint64_t want = 0;
      for (int k = 0; k < p.bytes; ++k)
        if (p.offset + static_cast<std::size_t>(k) < c.size) want |= std::uint64_t{0xFF} << (8 * k);
      std::int64_t signedWant = p.bytes == 2 ? static_cast<std::int16_t>(want) : static_cast<std::int32_t>(want);
      EXPECT_EQ(Field(v, i), signedWant) << p.name;
    }
  }
}

TEST_F(GameValuesFile, AnEmptyFileLoadsZerosAndGrowsToFullSizeOnSave) {
  EXPECT_EQ(Load({}), GameValues{});
  const GameValues v = Distinct();
  std::int16_t pending = 1;
  const Bytes after = Save({}, v, pending);
  ASSERT_EQ(after.size(), kFullSize);
  EXPECT_EQ(pending, 0);
  Bytes want(kFullSize, 0);  // what lies between the items: never written
  PutLE(want, 324772, 0x2E45C700, 4);
  for (int i = 0; i < 11; ++i) PutLE(want, kPlaces[i].offset, Field(v, i), kPlaces[i].bytes);
  EXPECT_TRUE(after == want);
}

#ifndef _WIN32  // a file-size limit is POSIX's
TEST_F(GameValuesFile, ASaveThatFailsKeepsChangesPendingAndWhatWasWritten) {
  // A file-size limit two bytes into MaxBullets: the first four writes land,
  // the fifth stores two of its four bytes.
  const Bytes before = dvtest::SampleBytes();
  dvtest::WriteBytes(path, before);
  dvtest::ChildResult child = dvtest::InChild([&] {
    signal(SIGXFSZ, SIG_DFL);  // the program must not need the caller's help
    struct rlimit limit {548350, 548350};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string result;
    std::int16_t pending = 1;
    try {
      GameFile file;
      file.Open(dir.path());
      SaveValues(file, Distinct(), pending);
      result = "no failure";
    } catch (const FatalError& e) {
      result = std::string(e.message);
    }
    return result + " pending=" + std::to_string(pending);
  });
  ASSERT_TRUE(child.exited) << "child ended by signal " << WTERMSIG(child.status);
  const std::string& result = child.text;
  EXPECT_EQ(result, "Disk full pending=1");

  Bytes want = before;
  const GameValues v = Distinct();
  PutLE(want, 324772, 0x2E45C700, 4);
  for (int i = 0; i < 3; ++i) PutLE(want, kPlaces[i].offset, Field(v, i), kPlaces[i].bytes);
  PutLE(want, 548348, Field(v, 3), 2);  // the two bytes below the limit
  EXPECT_TRUE(dvtest::ReadBytes(path) == want);
}

#endif

TEST_F(GameValuesFile, APositionBelowOneIsABadRecordNumber) {
  dvtest::WriteBytes(path, Pattern(16));
  GameFile file;
  file.Open(dir.path());
  std::uint8_t byte = 0;
  for (long position : {0L, -1L}) {
    try {
      file.ReadAt(position, 1, &byte);
      ADD_FAILURE() << "read at " << position;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, "Bad record number");
    }
    try {
      file.WriteAt(position, 1, &byte);
      ADD_FAILURE() << "write at " << position;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, "Bad record number");
    }
  }
  file.ReadAt(1, 1, &byte);  // position 1 is the first byte
  EXPECT_EQ(byte, Pattern(16)[0]);
  file.Close();
  EXPECT_EQ(dvtest::ReadBytes(path), Pattern(16));
}

}  // namespace
}  // namespace dv
