// The web page's text mirror of the screen for screen readers: the editor's
// own screens, from the memory host, as the lines a reader is given.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory/MemoryHost.h"
#include "platform/web/ScreenText.h"
#include "program/Program.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"

namespace dv::web {
namespace {

// The mirror's lines at each wait of a run with these keys.
std::vector<std::string> MirrorAtWaits(const std::vector<Key>& keys) {
  dvtest::TempDir dir;
  dvtest::WriteBytes(dir.file("DOOM.EXE"), dvtest::SampleBytes());
  MemoryHost host;
  for (const Key& k : keys) host.Press(k);
  RunProgram(host, dir.path());
  std::vector<std::string> texts;
  for (const auto& frame : host.frames) texts.push_back(ScreenText(frame.cells));
  return texts;
}

bool Has(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0;
}

TEST(WebScreenText, TheMenuThePanelAndTheDialogAsLines) {
  auto texts = MirrorAtWaits({dvtest::kDown, dvtest::kEnter, Key{'7', 0x08}, dvtest::kEsc, dvtest::kEsc});
  ASSERT_GE(texts.size(), 4u);
  // The panel's labels with their values; the frames are gone.
  EXPECT_TRUE(Has(texts[0], "INITIAL ARMOR : 0")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "MAX SHELLS : 50")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "INITIAL ARMOR (highlighted)")) << texts[0];
  EXPECT_TRUE(Has(texts[0], "INITIAL HEALTH")) << texts[0];
  EXPECT_EQ(texts[0].find("\xE2\x96"), std::string::npos) << "no block glyphs: " << texts[0];
  // One Down: the bar on the second item, and only there.
  EXPECT_TRUE(Has(texts[1], "INITIAL ARMOR")) << texts[1];
  EXPECT_TRUE(Has(texts[1], "INITIAL HEALTH (highlighted)")) << texts[1];
  EXPECT_EQ(texts[1].find("(highlighted)"), texts[1].rfind("(highlighted)"));
  // The entry dialog: its prompt, the chosen item, the typed line.
  EXPECT_NE(texts[3].find("ENTER VALUE ( 0 TO 200 )"), std::string::npos) << texts[3];
  EXPECT_TRUE(Has(texts[3], "INITIAL HEALTH (highlighted) 7 (highlighted)")) << texts[3];
}

TEST(WebScreenText, BlankScreenIsNoLines) { EXPECT_EQ(ScreenText(dvtest::BlankGrid()), ""); }

}  // namespace
}  // namespace dv::web
