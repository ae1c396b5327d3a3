/*
 * Runs the tour program through the shell and judges it by what it leaves behind: its exit status,
 * its PNG pictures and its standard error. One test compares the pictures with stored fixtures,
 * the other takes a font away and expects the error. Both write into the current directory.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png.h"

namespace {

// The tour draws the screen services headless; its pictures must be the
// reviewed ones, pixel for pixel.
TEST(ScreenTour, DrawsTheReviewedPictures) {
  // Pictures from an earlier run could otherwise pass the comparison even if the tour drew
  // nothing.
  std::filesystem::remove_all("tour");
  std::filesystem::create_directory("tour");
  const std::string command = std::string("VIMRA_DISPLAY=headless ") + SCREEN_TOUR + " tour >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  // std::system gives a wait status; WEXITSTATUS has a meaning only when the process ended by
  // itself.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "tour-" + std::to_string(n) + ".png";
    int width = 0, height = 0, fixtureWidth = 0, fixtureHeight = 0;
    std::vector<std::uint8_t> picture, fixture;
    ASSERT_TRUE(vimra::platform::ReadPng("tour/" + name, width, height, picture)) << name;
    ASSERT_TRUE(vimra::platform::ReadPng(std::string(VIMRA_FIXTURES) + "/app/fixtures/" + name, fixtureWidth,
                                         fixtureHeight, fixture))
        << name;
    EXPECT_EQ(width, fixtureWidth) << name;
    EXPECT_EQ(height, fixtureHeight) << name;
    EXPECT_TRUE(picture == fixture) << name << " differs from the reviewed picture";
  }
}

// Without its 8 x 8 font the screen cannot open: the graphics error, on
// standard error, and exit code 1.
TEST(ScreenTour, AGraphicsErrorSaysSoAndEndsWithCodeOne) {
  // The assignments before the command hold for that command alone, so other tests keep their
  // font.
  const std::string command = std::string("VIMRA_FONT_8X8=/findes/ikke VIMRA_DISPLAY=headless ") + SCREEN_TOUR +
                              " tour 2>error.txt >/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::ifstream in("error.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Fejl i grafik : \"Skriftfilen findes ikke\".\n");
}

}  // namespace
