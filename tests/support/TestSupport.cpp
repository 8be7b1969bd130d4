/*
 * Gives the tests scratch directories, sample program images, readable screen dumps and a way to
 * run code in a forked child. An image comes from an external sample maker, run once per process,
 * and is then changed at the offsets in kKnownValues, whose row order also ties a field's name to
 * its place in GameValues. Screens are turned into text with a line of colours under each row, and
 * that text is compared byte for byte with a stored golden file. The child runner collects its
 * output through a pipe and relies on the polling wait for its deadline.
 */
#include "support/TestSupport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/Cp437.h"
#include "support/KnownValues.h"

namespace dvtest {

TempDir::TempDir() {
#ifdef _WIN32
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // create_directory returns false when the name is already taken, so a clash leads to another
    // random name instead of sharing a directory.
    auto candidate = std::filesystem::temp_directory_path() / ("dvtest-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no fresh scratch directory");
#else
  std::string templ = (std::filesystem::temp_directory_path() / "dvtest-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so templ holds the real name afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken write permission from the directory, and its entries could not be
  // removed then. The error_code forms are used because an exception leaving a destructor would
  // end the process.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> SampleBytes() {
  // Runs on the first call and keeps the bytes. If it throws, the static stays uninitialised and
  // the next call tries again.
  static const std::vector<std::uint8_t> bytes = [] {
    TempDir dir;
    std::string cmd = "\"" + std::string(DV_SAMPLE_MAKER) + "\" \"" + dir.file("DOOM.EXE") + "\"";
#ifdef _WIN32
    cmd = "\"" + cmd + "\"";  // the command shell drops the outer pair
#endif
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("sample maker failed");
    return ReadBytes(dir.file("DOOM.EXE"));
  }();
  // Returned as a copy, so a test can alter its image without touching the others'.
  return bytes;
}

std::vector<std::int64_t> SampleValues() {
  std::vector<std::int64_t> values;
  for (const KnownValue& known : kKnownValues) values.push_back(known.presets[0]);
  return values;
}

// Reads count bytes, lowest first, as a signed number. FF FF with count 2 gives 0xFFFF; bit 15 is
// set, so the bits above are filled and the result is -1, while C8 00 stays 200. count must be 1
// to 7, as a shift by 64 bits is undefined. at() throws when the range passes the end.
std::int64_t ValueAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, int count) {
  std::uint64_t v = 0;
  for (int i = 0; i < count; ++i)
    v |= static_cast<std::uint64_t>(bytes.at(offset + static_cast<std::size_t>(i))) << (8 * i);
  if (v & (std::uint64_t{1} << (8 * count - 1))) v |= ~std::uint64_t{0} << (8 * count);  // sign-extend
  return static_cast<std::int64_t>(v);
}

namespace {

// The rows of kKnownValues stand in the order of the values' ids.
std::size_t RowOf(std::string_view name) { return static_cast<std::size_t>(&Known(name) - kKnownValues.data()); }

}  // namespace

std::int64_t FieldByName(const dv::GameValues& values, std::string_view name) { return values.byId.at(RowOf(name)); }

void SetFieldByName(dv::GameValues& values, std::string_view name, std::int64_t value) {
  const std::size_t row = RowOf(name);
  // Narrowed to the width the field has in the file, so a value set here equals one read back:
  // 40000 in a two-byte field becomes -25536.
  values.byId.at(row) =
      kKnownValues[row].bytes == 2 ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
}

// A short list leaves the remaining fields as GameValues starts them; more than eleven values
// throw from at().
dv::GameValues ValuesInMenuOrder(const std::vector<std::int64_t>& values) {
  dv::GameValues v;
  for (std::size_t i = 0; i < values.size(); ++i) SetFieldByName(v, kKnownValues.at(i).name, values[i]);
  return v;
}

// Writes the low count bytes and drops the rest: 200 with count 2 becomes C8 00.
void PutLE(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.at(offset + static_cast<std::size_t>(i)) =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

std::vector<std::uint8_t> WithValues(std::vector<std::uint8_t> bytes, const std::vector<std::int64_t>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    PutLE(bytes, kKnownValues.at(i).offset, values[i], kKnownValues.at(i).bytes);
  return bytes;
}

// The image a save should produce: the four fixed bytes, then the values. The two ranges do not
// overlap, as the fixed bytes end right before InitialArmor at 324776.
std::vector<std::uint8_t> Saved(std::vector<std::uint8_t> bytes, const std::vector<std::int64_t>& values) {
  for (std::size_t i = 0; i < kFixedBytes.size(); ++i) bytes.at(kFixedBytesOffset + i) = kFixedBytes[i];
  return WithValues(std::move(bytes), values);
}

std::string RowText(const dv::CellGrid& cells, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int c = firstColumn; c <= lastColumn; ++c) {
    const std::uint8_t code = cells[dv::CellIndex(c, row)].ch;
    text += Utf8(code == 0xFF ? U' ' : dv::kCp437[code]);  // a plain blank reads better in a dump
  }
  return text;
}

std::string DumpScreen(const dv::CellGrid& cells, int firstRow, int lastRow, int firstColumn, int lastColumn) {
  std::ostringstream out;
  std::map<std::uint8_t, char> legend;
  for (int r = firstRow; r <= lastRow; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%02d ", r);
    out << label << RowText(cells, r, firstColumn, lastColumn) << "\n   ";
    for (int c = firstColumn; c <= lastColumn; ++c) {
      std::uint8_t a = cells[dv::CellIndex(c, r)].attr;
      // On a black background the foreground is shown as one hex digit. Other attributes get small
      // letters in order of first appearance, so 1F seen first is "a" and 70 seen next is "b"; the
      // legend at the end lists them by attribute value.
      if ((a & 0xF0) == 0) {
        out << "0123456789ABCDEF"[a & 0x0F];
      } else {
        auto it = legend.find(a);
        if (it == legend.end()) it = legend.emplace(a, static_cast<char>('a' + legend.size())).first;
        out << it->second;
      }
    }
    out << "\n";
  }
  for (auto [attr, letter] : legend) {
    char line[16];
    std::snprintf(line, sizeof line, "%c=%02X\n", letter, attr);
    out << line;
  }
  return out.str();
}

#ifndef _WIN32
// Runs body in a forked copy of the process, so whatever it changes in memory is lost to the
// caller; its returned text is what comes back.
ChildResult InChild(const std::function<std::string()>& body, std::chrono::seconds deadline) {
  int fds[2];
  if (pipe(fds) != 0) return {false, 0, "pipe failed"};
  pid_t pid = fork();
  if (pid < 0) return {false, 0, "fork failed"};
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    try {
      text = body();
    } catch (...) {
      text = "exception in child";
    }
    // A write to a pipe may take just part of the text, hence the loop.
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which
    // would otherwise print twice.
    _exit(0);
  }
  close(fds[1]);
  // Without this, a read on the empty pipe would block and the deadline could not be kept.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  ChildResult r;
  int status = 0;
  const bool ended = WaitUntil(
      [&] {
        // Emptied on each poll, not just at the end: a child with more text than the pipe holds
        // would block in write and not finish.
        char buf[65536];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<std::size_t>(n));
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      deadline);
  if (!ended) {
    kill(pid, SIGKILL);
    // Waits for the kill to take effect, which reaps the child and fills in status.
    waitpid(pid, &status, 0);
    r.text += "<killed at the deadline>";
  }
  char buf[65536];
  // The last poll read before it checked for the end, so text written between those two steps is
  // still in the pipe.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  r.exited = WIFEXITED(status);
  r.status = status;
  return r;
}

#endif

// Pauses run 1, 2, 4, 8, 16 and then 20 ms. The check after the loop means ready is called at
// least once, even with a zero deadline, and that a condition met during the last pause still
// counts.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // Quick at first, for what is nearly done; then no busier than needed.
  auto pause = std::chrono::milliseconds(1);
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return ready();
}

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Unsigned, as a negative char would give a wrong index into kHex. A newline comes out as \x0a.
  // Backslashes pass unchanged, so the result is for reading and cannot be reliably turned back.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\E";
    } else if (c < 32 || c >= 127) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

dv::CellGrid BlankGrid() {
  dv::CellGrid g;
  g.fill(dv::Cell{' ', 0x07});
  return g;
}

void PutText(dv::CellGrid& cells, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text)
    cells[static_cast<std::size_t>(dv::CellIndex(column++, row))] = dv::Cell{static_cast<std::uint8_t>(c), attr};
}

::testing::AssertionResult MatchesGolden(const std::string& dump, const std::string& name) {
  std::string path = std::string(DV_TEST_DATA) + "/" + name + ".txt";
  // With the variable set to exactly 1, the dump overwrites the golden file and the check passes
  // without comparing.
  if (const char* update = std::getenv("DV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << dump;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << path << "; the screen was:\n" << dump;
  std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (want == dump) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << name << ".txt\n--- want\n"
                                       << want << "--- got\n"
                                       << dump;
}

// Encodes one code point in one to four bytes, six bits in each byte after the first: U+2592 falls
// in the three-byte case and gives E2 96 92.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace dvtest
