// The PostScript print rendered by Ghostscript: the page must show the
// screen turned a quarter turn, its right edge at the top.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/hardcopy/hardcopy_fixture.h"

namespace vimra::hardcopy::testing {
namespace {

constexpr int Resolution = 36;  // dots per inch of the rendered page

struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // rows of whole bytes, 1 is black
  bool Black(int x, int y) const {
    const std::size_t row = static_cast<std::size_t>((width + 7) / 8);
    return (bits[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0;
  }
};

// A binary PBM as Ghostscript writes it: "P4", comment lines, width and
// height, one blank, the rows.
bool ReadPbm(const std::string& path, Bitmap& bitmap) {
  std::ifstream file(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::size_t at = 0;
  auto word = [&]() {
    for (;;) {
      while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const std::size_t begin = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(begin, at - begin);
  };
  if (word() != "P4") return false;
  bitmap.width = std::stoi(word());
  bitmap.height = std::stoi(word());
  ++at;
  const std::size_t size = static_cast<std::size_t>((bitmap.width + 7) / 8 * bitmap.height);
  if (data.size() < at + size) return false;
  bitmap.bits.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

bool GhostscriptThere() { return std::system("command -v gs > /dev/null 2>&1") == 0; }

class PostScriptPage : public HardcopyTest {};

TEST_F(PostScriptPage, ShowsTheScreenTurnedAQuarterTurnWithItsRightEdgeAtTheTop) {
  if (!GhostscriptThere()) GTEST_SKIP() << "gs is not installed";
  // Boxes as fractions of the screen, each round a point that must be
  // black on the page. The same points mirrored across or up and down, or
  // turned half round (the page turned the wrong way), fall on no box and
  // must be white: a picture wrong in any of these ways fails.
  struct Area {
    double x1, y1, x2, y2;
  };
  const std::vector<Area> marks = {{0.10, 0.10, 0.30, 0.30}, {0.78, 0.38, 0.92, 0.48}, {0.50, 0.78, 0.60, 0.92}};
  struct Probe {
    double x, y;
    bool ink;
  };
  std::vector<Probe> probes = {{0.50, 0.50, false}};
  for (const Probe& p : {Probe{0.20, 0.20, true}, Probe{0.85, 0.43, true}, Probe{0.55, 0.85, true}}) {
    probes.push_back(p);
    probes.push_back({1 - p.x, p.y, false});
    probes.push_back({p.x, 1 - p.y, false});
    probes.push_back({1 - p.x, 1 - p.y, false});
  }
  // 250 and 348 rows are the screens whose hex rows need their padding.
  for (const ScreenMode& mode : {Vga480, Rc250, Herc348}) {
    Open(mode);
    const int w = mode.width, h = mode.height;
    for (const Area& a : marks)
      Box(static_cast<int>(a.x1 * w), static_cast<int>(a.y1 * h), static_cast<int>(a.x2 * w),
          static_cast<int>(a.y2 * h));
    bgi::SetColor(1);
    bgi::OutTextXY(w / 3, h / 3, "Vimra II");
    ASSERT_FALSE(Print(10).empty());

    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r" + std::to_string(Resolution) +
                                " -sOutputFile=page.pbm " + PrintFile + " > gs.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << mode.name;
    Bitmap page;
    ASSERT_TRUE(ReadPbm("page.pbm", page)) << mode.name;

    for (const Probe& p : probes) {
      const int x = static_cast<int>(p.x * w), y = static_cast<int>(p.y * h);
      // The image box: 432 x 648 points from (20, 20); its samples run
      // along the screen's rows, its rows down from screen column maxX.
      const double pageX = 20 + (y + 0.5) * 432 / h;
      const double pageY = 20 + 648 - (w - 1 - x + 0.5) * 648 / w;
      const int dotX = static_cast<int>(pageX * Resolution / 72);
      const int dotY = page.height - 1 - static_cast<int>(pageY * Resolution / 72);
      ASSERT_TRUE(dotX >= 0 && dotX < page.width && dotY >= 0 && dotY < page.height);
      EXPECT_EQ(page.Black(dotX, dotY), p.ink) << mode.name << ": screen " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vimra::hardcopy::testing
