// Start-up, the fatal report and the ends of a run, in-process on the memory host.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "model/Failure.h"
#include "platform/memory/MemoryHost.h"
#include "program/Program.h"
#include "support/TestSupport.h"

namespace dv {
namespace {

// Group 1 captures the message. In this regex grammar the dot matches neither carriage return nor
// line feed, so the capture stays on one line even when the prompt follows the report. The address
// is matched by shape only, four upper-case hex digits on each side.
const std::regex kReport("\r\n(.*) in line 0 of module DVEDITOR at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

// When nothing matches, the whole output comes back inside the fallback text, so a failed
// comparison prints what the program really said.
std::string ReportMessage(const std::string& out) {
  std::smatch m;
  return std::regex_search(out, m, kReport) ? m[1].str() : "<no report in: " + out + ">";
}

TEST(ProgramCore, MissingFileReportsPromptsAndCreatesNothing) {
  dvtest::TempDir dir;
  MemoryHost host;
  host.Type("q");
  EXPECT_EQ(RunProgram(host, dir.path()), 255);
  EXPECT_EQ(ReportMessage(host.stdoutText), "File not found");
  // The report, then the prompt, then the line break after the key.
  EXPECT_TRUE(std::regex_match(host.stdoutText, std::regex("\r\nFile not found in line 0 of module DVEDITOR at address "
                                                           "[0-9A-F]{4}:[0-9A-F]{4}\r\n\r\nHit any key to return to "
                                                           "system\r\n")))
      << host.stdoutText;
  // One wait and no key left over show that the queued q answered the prompt and nothing else
  // asked for input.
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_EQ(host.opens, 0);  // the screen was never touched
  EXPECT_FALSE(std::filesystem::exists(dir.file("DOOM.EXE")));
  EXPECT_FALSE(host.breakDisabled);
}

TEST(ProgramCore, RedirectedOutputGetsTheReportWithoutWaiting) {
  // The fields are console input, console output and whether a prompt is due. Only {true, true,
  // true} prompts; with either side redirected the q stays unused and waits must be 0, or a script
  // would hang on a key nobody presses.
  struct Case {
    bool in, out;
    bool prompts;
  } cases[] = {{true, false, false}, {false, true, false}, {false, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    dvtest::TempDir dir;
    MemoryHost host;
    host.stdinConsole = c.in;
    host.stdoutConsole = c.out;
    host.Type("q");
    EXPECT_EQ(RunProgram(host, dir.path()), 255);
    EXPECT_EQ(ReportMessage(host.stdoutText), "File not found");
    EXPECT_EQ(host.stdoutText.find("Hit any key") != std::string::npos, c.prompts) << c.in << c.out;
    EXPECT_EQ(host.waits, c.prompts ? 1 : 0);
  }
}

// The file is present here, so the failure comes from the refused 80x50 mode and not from the
// search for the file. Output is marked as redirected to keep the prompt away, since no key is
// queued to answer it.
TEST(ProgramCore, No80x50ClosesTheFileAndLeavesTheDisplay) {
  dvtest::TempDir dir;
  auto sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  MemoryHost host;
  host.can80x50 = false;
  host.stdoutConsole = false;
  EXPECT_EQ(RunProgram(host, dir.path()), 255);
  EXPECT_EQ(ReportMessage(host.stdoutText), "Illegal function call");
  EXPECT_EQ(host.opens, 0);
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

TEST(ProgramCore, EscAtOnceEndsCleanlyWithoutWriting) {
  dvtest::TempDir dir;
  auto sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  // Writing identical bytes back would pass the content check, so the modification time is
  // compared as well.
  const auto before = std::filesystem::last_write_time(dir.file("DOOM.EXE"));
  MemoryHost host;
  host.Type("\x1b");
  EXPECT_EQ(RunProgram(host, dir.path()), 0);
  EXPECT_EQ(host.stdoutText, "");
  EXPECT_EQ(host.opens, 1);
  EXPECT_FALSE(host.ScreenOpen());
  EXPECT_FALSE(host.breakDisabled);
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("DOOM.EXE")), before);
}

TEST(ProgramCore, InputGoneEndsAsHangUpWithoutSaving) {
  dvtest::TempDir dir;
  auto sample = dvtest::SampleBytes();
  dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
  MemoryHost host;  // no keys at all
  EXPECT_EQ(RunProgram(host, dir.path()), 129);
  EXPECT_EQ(host.restores, 1);
  EXPECT_FALSE(host.ScreenOpen());
  EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
}

// The terminal gone at the key prompt (the memory host's script runs out):
// after a break the run ends as a hang-up, nothing saved; after the fatal
// report the report is the outcome.
TEST(ProgramCore, AGoneTerminalAtTheKeyPromptEndsAsAHangUpAfterABreakOnly) {
  struct Case {
    const char* what;
    bool withFile;
    const char* keys;  // each character a batch of its own
    int code;
  } cases[] = {
      {"break, then a key", true, "\rx\x03y", 0},
      {"break, then nothing", true, "\r1\x03", 129},
      {"report, then a key", false, "y", 255},
      {"report, then nothing", false, "", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dvtest::TempDir dir;
    const auto sample = dvtest::SampleBytes();
    if (c.withFile) dvtest::WriteBytes(dir.file("DOOM.EXE"), sample);
    MemoryHost host;
    for (const char* k = c.keys; *k; ++k) host.Type(std::string(1, *k));
    EXPECT_EQ(RunProgram(host, dir.path()), c.code);
    // On the screen after a break, on standard output before the screen opens.
    std::string said = host.stdoutText;
    if (!host.frames.empty())
      for (int row = 1; row <= kRows; ++row) said += dvtest::RowText(host.frames.back().cells, row);
    EXPECT_NE(said.find("Hit any key to return to system"), std::string::npos) << said;
    EXPECT_FALSE(host.ScreenOpen());
    if (c.withFile) {
      EXPECT_EQ(dvtest::ReadBytes(dir.file("DOOM.EXE")), sample);
    }
  }
}

#ifndef _WIN32  // there the file system itself ignores case
TEST(ProgramCore, NameIsFoundIgnoringCaseWhenUnambiguous) {
  {
    dvtest::TempDir dir;
    dvtest::WriteBytes(dir.file("doom.exe"), dvtest::SampleBytes());
    MemoryHost host;
    host.Type("\x1b");
    EXPECT_EQ(RunProgram(host, dir.path()), 0);
    EXPECT_EQ(host.opens, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DOOM.EXE")));
  }
  {
    dvtest::TempDir dir;  // two candidates: neither is guessed
    dvtest::WriteBytes(dir.file("doom.exe"), dvtest::SampleBytes());
    dvtest::WriteBytes(dir.file("Doom.Exe"), dvtest::SampleBytes());
    MemoryHost host;
    host.stdoutConsole = false;
    EXPECT_EQ(RunProgram(host, dir.path()), 255);
    EXPECT_EQ(ReportMessage(host.stdoutText), "File not found");
  }
}

#endif

// The address names the file as well as the line: raise sites on the same
// line of different files are told apart.
TEST(ProgramCore, SitesOnTheSameLineOfDifferentFilesHaveDifferentAddresses) {
  const unsigned line = __LINE__;
  const std::string here = FatalReportText(FatalError(msg::kDiskFull, CodeAddress::Of(__FILE__, line)));
  EXPECT_EQ(here.substr(0, 13), "\r\nDisk full i");
  for (const char* other : {"GameFile.cpp", "GameValues.cpp", "TextConsole.cpp"}) {
    const std::string there = FatalReportText(FatalError(msg::kDiskFull, CodeAddress::Of(other, line)));
    EXPECT_NE(there, here) << other;
    EXPECT_EQ(there.size(), here.size()) << other;
  }
  EXPECT_NE(FatalReportText(FatalError(msg::kDiskFull, CodeAddress::Of("GameFile.cpp", 40))),
            FatalReportText(FatalError(msg::kDiskFull, CodeAddress::Of("DrawBox.cpp", 40))));
}

}  // namespace
}  // namespace dv
