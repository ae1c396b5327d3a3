// The workbench as a user meets the clipboard and the picture printer: a
// model pasted in, the screen printed as a picture, the picture beside a
// screenshot of the same screen.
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

namespace fs = std::filesystem;

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

Rgb Read(const fs::path& path) {
  Rgb picture;
  EXPECT_TRUE(vimra::platform::ReadPng(path.string(), picture.width, picture.height, picture.pixels)) << path;
  return picture;
}

int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(PicturesAndPaste, APastedModelPrintedAsAPictureIsTheScreenshotOfTheSameScreen) {
  const fs::path home = fs::absolute("pictures");
  fs::remove_all(home);
  ASSERT_EQ(Shell(std::string("bash '") + VIMRA_SOURCE + "/scripts/prepare-workspace' '" + home.string() + "'"), 0);
  std::ofstream(home / "VIMRAII.SET", std::ios::app) << "PRINTER : PNG\r\n";
  // Into MODEL over the whole width, a model pasted, and the screen kept
  // both ways. The shot is taken where the program waits for the key after
  // it, and the prints come before that key.
  std::ofstream(home / "session.keys")
      << "<Space> \"m\" <F12> <Down>\nwait 2\n\"r\"\n"
      << "clipboard \"// Frit fald\\nY, V := EULER(V, -9.82, T)\\nT := T + DT\\n\"\n"
      << "<Ctrl-V> <Esc>\n"
      << "shot \"" << (home / "screen.png").string() << "\"\n"
      << "<PrintScreen> <PrintScreen>\n<F1>\n";
  const std::string program = std::string("cd '") + home.string() + "' && VIMRA_DISPLAY=headless VIMRA_KEYS=session.keys " +
                              VIMRA + " >/dev/null 2>stderr.txt";
  EXPECT_EQ(Shell(program), 0);

  const Rgb screen = Read(home / "screen.png");
  const Rgb print = Read(home / "VIMRA001.PNG");
  EXPECT_EQ(print.width, screen.width);
  EXPECT_EQ(print.height, screen.height);
  EXPECT_TRUE(print.pixels == screen.pixels);
  EXPECT_TRUE(Read(home / "VIMRA002.PNG").pixels == screen.pixels);
  EXPECT_FALSE(fs::exists(home / "VIMRA003.PNG"));
  // The pasted model was kept when the script ended, as a closed window
  // keeps it.
  std::ifstream kept(home / "MODELLER" / "GENDANNET.mod", std::ios::binary);
  const std::string model{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
  EXPECT_EQ(model.substr(0, 55), "// Frit fald\r\nY, V := EULER(V, -9.82, T)\r\nT := T + DT\r\n");
}

}  // namespace
