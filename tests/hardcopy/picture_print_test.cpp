// The picture printers: the screen as a numbered PNG file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hardcopy/print_screen.h"
#include "graphics/display/display.h"
#include "graphics/png.h"
#include "settings/settings_file.h"
#include "tests/hardcopy/hardcopy_fixture.h"

namespace vimra::hardcopy::testing {
namespace {

namespace fs = std::filesystem;

// A decoded PNG. The checks read rgb as three bytes a pixel, in the same order as the screen's
// pixels, so pixel i starts at byte i * 3.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A failed read is an EXPECT, since a function that returns a value can't hold an ASSERT; the
// caller then goes on with whatever the picture holds.
Picture Read(const std::string& path) {
  Picture picture;
  EXPECT_TRUE(platform::ReadPng(path, picture.width, picture.height, picture.rgb)) << path;
  return picture;
}

class PicturePrints : public HardcopyTest {
 protected:
  void SetUp() override {
    HardcopyTest::SetUp();
    RemovePictures();
  }
  void TearDown() override {
    RemovePictures();
    HardcopyTest::TearDown();
  }

  static void RemovePictures() {
    // The paths are gathered first, because deleting files while the iterator runs leaves open
    // which entries it still shows. remove_all also takes the directory that one test names
    // VIMRA004.PNG.
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".PNG" || entry.path().extension() == ".png") pictures.push_back(entry.path());
    for (const fs::path& path : pictures) fs::remove_all(path);
  }

  // Something in every colour, and a background of the settings that is not
  // colour 0.
  static void Draw() {
    // The steps keep the boxes on the lowest screen used here: colour 15 goes from 135,75 to
    // 175,105, well inside 250 rows.
    for (int colour = 0; colour <= bgi::GetMaxColor(); ++colour)
      Box(colour * 9, colour * 5, colour * 9 + 40, colour * 5 + 30, colour);
    bgi::SetColor(bgi::GetMaxColor());
    bgi::Line(0, bgi::GetMaxY(), bgi::GetMaxX(), 0);
  }
};

TEST_F(PicturePrints, AreTheScreenshotPixelForPixelOrItsInkBlackOnWhite) {
  for (const ScreenMode& mode : {Vga480, Ega350, Rc250}) {
    Open(mode);
    // Colour 0 counts as ink from here on, so a print that took 0 for paper would fail.
    settings::BackgroundColour() = 1;
    Draw();
    ASSERT_TRUE(platform::display::SaveScreenshot("screen.png"));
    settings::Settings().printerKind = settings::PngPrinter;
    PrintScreen();
    settings::Settings().printerKind = settings::PngBlackWhitePrinter;
    PrintScreen();
    // No printer stream is touched.
    EXPECT_FALSE(fs::exists(PrintFile)) << mode.name;

    const Picture screen = Read("screen.png");
    const Picture colour = Read("VIMRA001.PNG");
    EXPECT_EQ(colour.width, mode.width) << mode.name;
    EXPECT_EQ(colour.height, mode.height) << mode.name;
    EXPECT_TRUE(colour.rgb == screen.rgb) << mode.name;

    const Picture paper = Read("VIMRA002.PNG");
    // This has to be an ASSERT, because the loop below indexes paper.rgb by the screen's pixel
    // count.
    ASSERT_EQ(paper.rgb.size(), screen.rgb.size()) << mode.name;
    const std::vector<std::uint8_t>& pixels = bgi::Screen().pixels;
    // Mismatches are counted so that a bad print fails once, not up to 921600 times on a 640 x 480
    // screen.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::uint8_t expected = pixels[i] != 1 ? 0 : 255;
      for (int c = 0; c < 3; ++c) wrong += paper.rgb[i * 3 + c] != expected;
    }
    EXPECT_EQ(wrong, 0u) << mode.name;
    // The next mode must start at 001 again; otherwise the reads above would find the pictures of
    // the mode before.
    RemovePictures();
  }
}

TEST_F(PicturePrints, TakeTheNextFreeNumberAndNeverOverwrite) {
  Open(Vga480);
  Draw();
  settings::Settings().printerKind = settings::PngPrinter;
  // Names are found whatever their case, and a directory takes a number too.
  std::ofstream("VIMRA001.PNG") << "a picture of the user's";
  std::ofstream("vimra002.png") << "another";
  fs::create_directory("VIMRA004.PNG");
  // With 1, 2 and 4 taken, the two prints must land on 3 and 5.
  PrintScreen();
  PrintScreen();
  std::string kept;
  platform::ReadFileBytes("VIMRA001.PNG", kept);
  EXPECT_EQ(kept, "a picture of the user's");
  platform::ReadFileBytes("vimra002.png", kept);
  EXPECT_EQ(kept, "another");
  EXPECT_EQ(Read("VIMRA003.PNG").width, 640);
  EXPECT_EQ(Read("VIMRA005.PNG").width, 640);
  EXPECT_FALSE(fs::exists("VIMRA006.PNG"));
}

TEST_F(PicturePrints, WithEveryNumberTakenThePrintIsLostAndSaysSo) {
  Open(Vga480);
  settings::Settings().printerKind = settings::PngPrinter;
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "VIMRA%03d.PNG", n);
    // The temporary stream creates an empty file and closes it at once, so 999 files are never
    // open together.
    std::ofstream{name};
  }
  ::testing::internal::CaptureStderr();
  PrintScreen();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the print is lost: VIMRA001.PNG to VIMRA999.PNG are all there already"), std::string::npos)
      << said;
  // A size of 0 shows that the last number was not overwritten either.
  EXPECT_EQ(fs::file_size("VIMRA999.PNG"), 0u);
}

// Another build puts the picture elsewhere; the print hands it over.
int handedOver = 0;
bool CountPicture(const bgi::Framebuffer& picture, std::string&) {
  // Only a picture 640 wide is counted, so a count of 1 checks the number of calls and the width
  // together.
  handedOver += picture.width == 640;
  return true;
}

TEST_F(PicturePrints, GoThroughTheirOutputRoutine) {
  Open(Vga480);
  settings::Settings().printerKind = settings::PngBlackWhitePrinter;
  SetPictureOutput(CountPicture);
  PrintScreen();
  // Null brings back the writing of files, which the second print shows. The routine outlives a
  // single print, so it must be reset before other tests run.
  SetPictureOutput(nullptr);
  EXPECT_EQ(handedOver, 1);
  EXPECT_FALSE(fs::exists("VIMRA001.PNG"));
  PrintScreen();
  EXPECT_TRUE(fs::exists("VIMRA001.PNG"));
}

}  // namespace
}  // namespace vimra::hardcopy::testing
