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

#include "model/Failure.h"
#include "model/GameFile.h"
#include "model/GameValues.h"
#include "model/ValueTable.h"
#include "support/KnownValues.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using dvtest::FieldByName;
using dvtest::kFixedBytesOffset;
using dvtest::kFullSize;
using dvtest::kKnownValues;
using dvtest::Known;
using dvtest::KnownValue;
using dvtest::PutLE;

// Every byte different from its neighbours, so a misplaced byte is noticed.
Bytes Pattern(std::size_t size) {
  // Multiplying by 131, an odd number, gives 256 different low bytes in a row, and the XOR with i
  // >> 8 keeps the next 256 from repeating them in the same order: b[0] is 7, b[256] is 6. Without
  // it, a field misplaced by a multiple of 256 would go unnoticed.
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + 7) ^ (i >> 8));
  return b;
}

// Every field's bytes as the tests' own table places them.
void PutAll(Bytes& b, const GameValues& v) {
  for (const KnownValue& k : kKnownValues) PutLE(b, k.offset, FieldByName(v, k.name), k.bytes);
}

// The values are chosen so that their bytes tell fields and byte order apart: apart from zeros, no
// byte value occurs twice in the whole set. A swapped field or a reversed byte therefore shows in
// a comparison.
GameValues Distinct() {
  GameValues v;
  v[ValueId::InitialArmor] = 0x0102;
  v[ValueId::InitialHealth] = 100;
  v[ValueId::InitialBullets] = 0x03040506;
  v[ValueId::MaxBullets] = 0x0708090A;
  v[ValueId::MaxShells] = 1000000;
  v[ValueId::MaxCells] = 0x11121314;
  v[ValueId::MaxRockets] = 0x15161718;
  v[ValueId::ItemBullets] = 0x191A1B1C;
  v[ValueId::ItemShells] = 0x1D1E1F20;
  v[ValueId::ItemCells] = 0x21222324;
  v[ValueId::ItemRockets] = 0x25262728;
  return v;
}

class GameValuesFile : public ::testing::Test {
 protected:
  dvtest::TempDir dir;
  // Built from dir, so dir must stay declared before it: members are initialised in declaration
  // order.
  std::string path = dir.file("DOOM.EXE");

  GameValues Load(const Bytes& content) {
    dvtest::WriteBytes(path, content);
    GameFile file;
    file.Open(dir.path());
    GameValues v;
    LoadValues(file, v);
    return v;
  }
  // Rewrites the file with content before saving, so earlier calls in the same test have no effect
  // on it. The saved file stays at path, where a test can open it again.
  Bytes Save(const Bytes& content, const GameValues& v) {
    dvtest::WriteBytes(path, content);
    GameFile file;
    file.Open(dir.path());
    SaveValues(file, v);
    file.Close();
    return dvtest::ReadBytes(path);
  }
};

TEST_F(GameValuesFile, SaveWritesTheFixedBytesAndEachFieldAtItsPlaceAndNothingElse) {
  // The extra 1000 bytes show that a save neither cuts the file nor touches what follows the last
  // item.
  const Bytes before = Pattern(kFullSize + 1000);
  const GameValues v = Distinct();
  const Bytes after = Save(before, v);
  ASSERT_EQ(after.size(), before.size());

  // The fixed bytes and InitialArmor: six consecutive bytes.
  const auto at = [&](std::size_t offset, std::size_t count) {
    return Bytes(after.begin() + static_cast<std::ptrdiff_t>(offset),
                 after.begin() + static_cast<std::ptrdiff_t>(offset + count));
  };
  // Low byte first, 0x2E45C700 gives 00 C7 45 2E and InitialArmor's 0x0102 gives 02 01. Comparing
  // them as one run also proves that the field starts right after the four fixed bytes.
  EXPECT_EQ(at(kFixedBytesOffset, 6), (Bytes{0x00, 0xC7, 0x45, 0x2E, 0x02, 0x01}));
  EXPECT_EQ(at(Known("InitialHealth").offset, 2), (Bytes{0x64, 0x00}));
  // 1000000 is 0x000F4240, so the low byte 0x40 comes first.
  EXPECT_EQ(at(Known("MaxShells").offset, 4), (Bytes{0x40, 0x42, 0x0F, 0x00}));

  // Starts from the old content, so each byte that neither PutLE nor PutAll sets must come back
  // unchanged.
  Bytes want = before;
  PutLE(want, kFixedBytesOffset, 0x2E45C700, 4);
  PutAll(want, v);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (after[i] != want[i])
      ADD_FAILURE() << "byte at offset " << i << " is " << int(after[i]) << ", want " << int(want[i]);
}

TEST_F(GameValuesFile, LoadTakesEachFieldFromItsPlace) {
  Bytes content = Pattern(kFullSize);
  const GameValues v = Distinct();
  PutAll(content, v);
  EXPECT_EQ(Load(content), v);

  // Any bit pattern is accepted: 0xFF 0xFF is -1, 0x80000000 the lowest.
  PutLE(content, Known("InitialArmor").offset, 0xFFFF, 2);
  PutLE(content, Known("ItemRockets").offset, 0x80000000, 4);
  GameValues odd = Load(content);
  EXPECT_EQ(odd[ValueId::InitialArmor], -1);
  EXPECT_EQ(odd[ValueId::ItemRockets], INT32_MIN);
}

TEST_F(GameValuesFile, SavedValuesLoadBackIncludingNegativeAndExtremeOnes) {
  GameValues v;
  v[ValueId::InitialArmor] = INT16_MIN;
  v[ValueId::InitialHealth] = -1;
  v[ValueId::InitialBullets] = INT32_MIN;
  v[ValueId::MaxBullets] = INT32_MAX;
  v[ValueId::MaxShells] = -1;
  v[ValueId::MaxCells] = -1000000;
  v[ValueId::MaxRockets] = 0;
  v[ValueId::ItemBullets] = -2;
  // -32769 is one below what 16 bits hold; cut to two bytes it would come back as 32767, and the
  // 65536 below as 0.
  v[ValueId::ItemShells] = INT16_MIN - 1;
  v[ValueId::ItemCells] = 65536;
  v[ValueId::ItemRockets] = -256;
  // Only the file left behind matters here. Load cannot read it back, as it would first overwrite
  // it with its own content.
  Save(dvtest::SampleBytes(), v);
  GameFile file;
  file.Open(dir.path());
  GameValues back;
  LoadValues(file, back);
  EXPECT_EQ(back, v);
}

struct ShortFile {
  std::size_t size;
  const char* what;
};
// GoogleTest finds this by argument-dependent lookup and shows the text instead of the struct's
// raw bytes.
void PrintTo(const ShortFile& c, std::ostream* os) { *os << c.what; }

// GameValuesFile already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class GameValuesShortFile : public GameValuesFile, public ::testing::WithParamInterface<ShortFile> {};

TEST_P(GameValuesShortFile, KeepsTheLowBytesOfACutItemAndZerosTheRest) {
  Bytes full = Pattern(kFullSize);
  for (const KnownValue& k : kKnownValues) PutLE(full, k.offset, -1, k.bytes);  // all bits set
  const std::size_t size = GetParam().size;
  // The size must not exceed kFullSize, or the end iterator would lie past the vector.
  GameValues v = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
  for (const KnownValue& k : kKnownValues) {
    // Builds the expected value from the bytes that lie before the cut. With three bytes of
    // InitialBullets left it is 0x00FFFFFF, 16777215; a field wholly past the cut stays 0.
    std::uint64_t want = 0;
    for (int b = 0; b < k.bytes; ++b)
      if (k.offset + static_cast<std::size_t>(b) < size) want |= std::uint64_t{0xFF} << (8 * b);
    // The cast to the field's own width restores the sign: a whole two-byte field is 0xFFFF and
    // becomes -1, while one with only its low byte left is 0x00FF and stays 255.
    std::int64_t signedWant = k.bytes == 2 ? static_cast<std::int16_t>(want) : static_cast<std::int32_t>(want);
    EXPECT_EQ(FieldByName(v, k.name), signedWant) << k.name;
  }
}

// Test names may hold only letters, digits and underscores, so they use the size and not the text.
// The sizes must differ, since names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cuts, GameValuesShortFile,
    ::testing::Values(ShortFile{0, "empty"},
                      ShortFile{Known("InitialArmor").offset + 1, "InitialArmor cut after its low byte"},
                      ShortFile{Known("InitialArmor").offset + 2, "InitialArmor whole, the rest missing"},
                      ShortFile{Known("InitialBullets").offset + 3, "InitialBullets cut after three bytes"},
                      ShortFile{Known("MaxBullets").offset + 2, "MaxBullets cut after two bytes"},
                      ShortFile{Known("ItemRockets").offset + 3, "ItemRockets cut after three bytes"}),
    [](const auto& info) { return "Size" + std::to_string(info.param.size); });

TEST_F(GameValuesFile, AnEmptyFileLoadsZerosAndGrowsToFullSizeOnSave) {
  EXPECT_EQ(Load({}), GameValues{});
  const GameValues v = Distinct();
  const Bytes after = Save({}, v);
  ASSERT_EQ(after.size(), kFullSize);
  Bytes want(kFullSize, 0);  // what lies between the items: never written
  PutLE(want, kFixedBytesOffset, 0x2E45C700, 4);
  PutAll(want, v);
  EXPECT_TRUE(after == want);
}

#ifndef _WIN32  // a file-size limit is POSIX's
// A file-size limit below the end of the last item refuses the save before
// the first write, whatever the file's size: nothing is written.
TEST_F(GameValuesFile, AFileSizeLimitShortOfTheLastItemRefusesTheSaveUntouched) {
  for (const Bytes& before : {dvtest::SampleBytes(), Bytes{}}) {
    SCOPED_TRACE(before.size());
    dvtest::WriteBytes(path, before);
    // The limit is set in a child process because it lasts as long as the process does, and an
    // unprivileged one cannot raise its hard limit again.
    dvtest::ChildResult child = dvtest::InChild([&] {
      signal(SIGXFSZ, SIG_DFL);  // the program must not need the caller's help
      // One byte short of the end of ItemRockets, the last item.
      const rlim_t cut = Known("ItemRockets").offset + 3;
      // Soft and hard limit alike.
      struct rlimit limit {
        cut, cut
      };
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string result;
      try {
        GameFile file;
        file.Open(dir.path());
        SaveValues(file, Distinct());
        // Reached only if SaveValues returns, so the comparison in the parent then fails with a
        // readable text.
        result = "no failure";
      } catch (const FatalError& e) {
        result = std::string(e.message) + (e.left == FileLeft::Untouched ? ", untouched" : ", touched");
      }
      return result;
    });
    // The default action of SIGXFSZ ends the process, so a write past the limit that nothing
    // guards against shows up here as a signal.
    ASSERT_TRUE(child.exited) << "child ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(child.text, "Disk full, untouched");
    EXPECT_TRUE(dvtest::ReadBytes(path) == before);
  }
}

#endif

// Each row of the program's table agrees with what the tests know of that
// value.
class ValueTableRow : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ValueTableRow, AgreesWithTheTestsTable) {
  const KnownValue& known = kKnownValues[GetParam()];
  // Rows are paired by position, so both tables must list the values in the same order.
  const ValueInfo& row = kValueTable[GetParam()];
  EXPECT_EQ(row.offset, known.offset);
  EXPECT_EQ(row.Bytes(), static_cast<std::size_t>(known.bytes));
  // The lower bound is 0 for every row, although loading accepts negative values from a file.
  EXPECT_EQ(row.range.min, 0);
  EXPECT_EQ(row.range.max, known.max);
  EXPECT_EQ(row.menuText, known.menuText);
  EXPECT_EQ(row.presets, known.presets);
}

// The range excludes its end, so the indexes run from 0 to size() - 1. The names become test names
// and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EachValue, ValueTableRow, ::testing::Range<std::size_t>(0, kKnownValues.size()),
                         [](const auto& info) { return std::string(kKnownValues[info.param].name); });

}  // namespace
}  // namespace dv
