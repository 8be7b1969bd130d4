// Shared helpers for the tests: scratch directories, sample files, screen dumps.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/Host.h"
#include "model/GameValues.h"

namespace dvtest {

// The suite and the programs are built with AddressSanitizer. Its runtime
// cannot start with a standard descriptor closed and none to spare (it
// loops on a failing dup), so such runs are the plain build's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
// A file's bytes as text; empty when it cannot be read.
std::string Slurp(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The stand-in DOOM.EXE the build makes (usual starting values).
std::vector<std::uint8_t> SampleBytes();
// The values it holds (DEFAULT VALUES), in the order of kKnownValues.
std::vector<std::int64_t> SampleValues();
// Little-endian value of `count` bytes at a file offset.
std::int64_t ValueAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, int count);

// A field of GameValues by its name in kKnownValues, reached the tests' own
// way; a 16-bit field keeps the low 16 bits of what is set.
std::int64_t FieldByName(const dv::GameValues& values, std::string_view name);
void SetFieldByName(dv::GameValues& values, std::string_view name, std::int64_t value);
// Values given in the order of kKnownValues.
dv::GameValues ValuesInMenuOrder(const std::vector<std::int64_t>& values);
// `bytes` with the values put at their offsets, in the order of kKnownValues.
std::vector<std::uint8_t> WithValues(std::vector<std::uint8_t> bytes, const std::vector<std::int64_t>& values);
// What a save leaves: the fixed bytes, then the values as WithValues puts them.
std::vector<std::uint8_t> Saved(std::vector<std::uint8_t> bytes, const std::vector<std::int64_t>& values);
// Little-endian, two's complement: the low `count` bytes of value at offset.
void PutLE(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t value, int count);

// A screen as text: per row, the glyphs (as UTF-8) and below them one
// character per cell for its colours: the foreground's hex digit when the
// background is black and nothing blinks, otherwise a letter from the legend
// printed at the end ("a=1F").
std::string DumpScreen(const dv::CellGrid& cells, int firstRow = 1, int lastRow = dv::kRows, int firstColumn = 1,
                       int lastColumn = dv::kColumns);
// Only the glyphs of one row, as UTF-8, trailing blanks kept.
std::string RowText(const dv::CellGrid& cells, int row, int firstColumn = 1, int lastColumn = dv::kColumns);

#ifndef _WIN32
// Runs `body` in a forked child and hands back what it returned. A child that
// does not end within the deadline is killed (a blocking call must fail the
// test, not hang it).
struct ChildResult {
  bool exited = false;
  int status = 0;
  std::string text;
};
ChildResult InChild(const std::function<std::string()>& body, std::chrono::seconds deadline = std::chrono::seconds(60));
#endif

// Asks `ready` again and again until it holds or the deadline passes; its
// last answer. For what another process does, which no call here can await.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds deadline = std::chrono::seconds(30));

// Terminal bytes made readable: ESC as \E, other controls and non-ASCII as \xNN.
std::string Escaped(std::string_view bytes);

// A code point as UTF-8, as a terminal or a browser would send it.
std::string Utf8(char32_t c);

// A grid of light grey blanks, and text written into it at a cell.
dv::CellGrid BlankGrid();
void PutText(dv::CellGrid& cells, int column, int row, std::string_view text, std::uint8_t attr);

// Compares a dump with tests/data/<name>.txt; with DV_UPDATE_GOLDEN=1 in the
// environment the file is written instead.
::testing::AssertionResult MatchesGolden(const std::string& dump, const std::string& name);

}  // namespace dvtest
