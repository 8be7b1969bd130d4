// The real program in a real kitty, keys typed through the X server: the
// keyboard protocol in use (Esc acts at once though ESCDELAY is ten
// seconds), the keys it sends read as the PC keys, and the terminal's
// keyboard mode back after each end.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/KittyWindow.h"
#include "support/TestSupport.h"
#include "support/TmuxPane.h"

namespace {

using dvtest::KittyWindow;

std::string Text(const std::string& path) {
  auto bytes = dvtest::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The keyboard flags kitty reports once the program has ended, asked from
// the shell: "\E[?0u" when nothing was left pushed.
std::string AskFlags(const std::string& file) {
  const std::string f = dvtest::ShellQuoted(file);
  return "stty raw -echo min 0 time 20; printf '\\033[?u'; head -c 5 >" + f + ".part; stty sane; mv " + f + ".part " +
         f;
}

TEST(KittyHost, AnEditSavedAndABreakInARealKitty) {
  if (!KittyWindow::Available()) {
    if (geteuid() == 0) FAIL() << "kitty, Xvfb or xdotool missing where the tests run as root (CI)";
    GTEST_SKIP() << "kitty, Xvfb or xdotool missing";
  }
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  std::vector<std::int64_t> armor75 = dvtest::SampleValues();
  armor75[0] = 75;  // INITIAL ARMOR, the first of kKnownValues
  const std::string program = "ESCDELAY=10000 " + dvtest::ShellQuoted(DV_BINARY);
  const std::string script = "cd " + dvtest::ShellQuoted(dir.path()) + "; " + program + "; echo $? >status1; " +
                             AskFlags(dir.file("flags1")) + "; " + program + "; echo $? >status2; " +
                             AskFlags(dir.file("flags2")) + "; exec sleep 600";
  KittyWindow kitty(script);
  ASSERT_TRUE(kitty.ok()) << "kitty did not start";
  auto shows = [&](const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(15)) {
    return dvtest::WaitUntil([&] { return kitty.Shows(text); }, deadline);
  };

  // An edit, Alt+X in the menu (the bell, nothing else), Esc with a change
  // (the question), SAVE CHANGES.
  ASSERT_TRUE(shows("DISCARD CHANGES")) << kitty.Screen();
  kitty.Keys("Return");
  ASSERT_TRUE(shows("ENTER VALUE")) << kitty.Screen();
  kitty.Keys("7 5 Return");
  ASSERT_TRUE(shows("INITIAL ARMOR  :  75")) << kitty.Screen();
  kitty.Keys("alt+x");
  EXPECT_TRUE(dvtest::WaitUntil([&] { return Exists(kitty.BellFile()); }, std::chrono::seconds(10))) << "no bell";
  EXPECT_FALSE(Exists(dir.file("status1"))) << "Alt+X ended the run";
  kitty.Keys("Escape");
  // Far sooner than the ten seconds of a legacy Esc.
  ASSERT_TRUE(shows("\u2590\u258cSAVE CHANGES", std::chrono::seconds(5))) << kitty.Screen();
  kitty.Keys("Return");
  ASSERT_TRUE(dvtest::WaitUntil([&] { return Exists(dir.file("flags1")); })) << kitty.Screen();
  EXPECT_EQ(Text(dir.file("status1")), "0\n");
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == dvtest::Saved(dvtest::SampleBytes(), armor75))
      << "the file's bytes";
  EXPECT_EQ(dvtest::Escaped(Text(dir.file("flags1"))), "\\E[?0u") << "keyboard mode back";

  // Ctrl+C in the dialog: *Break*, any key, the end.
  ASSERT_TRUE(shows("DISCARD CHANGES")) << kitty.Screen();
  kitty.Keys("Return");
  ASSERT_TRUE(shows("ENTER VALUE")) << kitty.Screen();
  kitty.Keys("ctrl+c");
  ASSERT_TRUE(shows("*Break*")) << kitty.Screen();
  kitty.Keys("space");
  ASSERT_TRUE(dvtest::WaitUntil([&] { return Exists(dir.file("flags2")); })) << kitty.Screen();
  EXPECT_EQ(Text(dir.file("status2")), "0\n");
  EXPECT_EQ(dvtest::Escaped(Text(dir.file("flags2"))), "\\E[?0u") << "keyboard mode back";
  EXPECT_TRUE(dvtest::ReadBytes(dir.file("DOOM.EXE")) == dvtest::Saved(dvtest::SampleBytes(), armor75));
}

}  // namespace
